#pragma once
// Which level the player is on, and which authored record that is. The level number counts
// up from 1 without end: it walks every set once, then cycles through the sets from
// `skipSets` on (the sets before it are played on the first pass only). The number is the
// only saved progress: read from "LevelKey" at start-up, written on every completed level.
//
// Created by the container (Bind<LevelsManager>()), which injects Settings and calls
// Initialize once.
#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/level/LevelsSet.h"

namespace Engine::Assets {
class LoadContext;
}
namespace Engine::Di {
class Container;
}

namespace Level {

class LevelsManager {
 public:
  struct Settings {
    // Index of the set play resumes at after the last one: 0 <= skipSets < sets.size().
    int skipSets = 0;
    std::vector<std::shared_ptr<const LevelsSet>> sets;  // play order; never empty once loaded

    // The asset loader: { "skipSets": 1, "sets": ["levels/first", ...] }, checked against the
    // rules above.
    static std::shared_ptr<Settings> FromJson(const nlohmann::json& json,
                                              Engine::Assets::LoadContext& context);
  };

  static constexpr std::string_view LevelKey = "LevelKey";

  LevelsManager() = default;
  explicit LevelsManager(Settings settings) : _settings(std::move(settings)) {}

  void Inject(Engine::Di::Container& container);
  // Reads the saved level (1 when none, unreadable or below 1) and places it in the sets, or
  // the start level when one was set.
  void Initialize();
  // Opens `level` instead of the saved one (a designer trying a level, the bot): set before
  // Initialize. The saved level stays the player's: a win saves only when it passes it.
  void SetStartLevel(int level) { _startLevel = level; }
  // The level number saved on the device, as read at Initialize and raised by every save.
  int SavedLevel() const { return _savedLevel; }

  int Level() const { return _level; }
  void SetLevel(int level) { _level = level; }
  int Step() const { return _step; }
  void SetStep(int step) { _step = step; }
  int StepsToComplete() const { return _stepsToComplete; }
  void SetStepsToComplete(int steps) { _stepsToComplete = steps; }
  int SetIndex() const { return _setIndex; }
  // The current level is in a set before skipSets: the tutorial, played on the first pass only.
  bool InTutorial() const { return _setIndex < _settings.skipSets; }
  int LevelIndex() const { return _levelIndex; }
  // The number the current level has on the first pass through the sets: Level() itself on
  // the first pass; on a later one, the number of the level it repeats.
  int FirstPassLevel() const;
  const Settings& GetSettings() const { return _settings; }

  // The current level record. Settings without any level (never once loaded) give an empty
  // record rather than a bad reference.
  const LevelInfo& Info() const;
  // The current set; an empty one for settings without sets.
  const LevelsSet& CurrentSet() const;
  // Step / StepsToComplete (no meaningful value while StepsToComplete is 0).
  float Progression() const { return static_cast<float>(_step) / static_cast<float>(_stepsToComplete); }
  // One more step; true when the level's steps are now complete.
  bool NextStep();

  // Advances to the next level (wrapping into the next set) and saves the number at once
  // when it passes the saved one (always, in a run that started from the save).
  void NextLevel();
  // The player starts over: level 1 is current and saved at once (the settings' reset). The
  // caller builds it.
  void ResetProgress();
  // The next set; after the last one, the set at skipSets.
  void NextSet();
  // Places the set and level indices for the current Level, walking from the first set.
  void FindSet();
  // The level loader calls it before reading Info; levels need no loading of their own.
  void LoadLevel() {}
  // After a lost run: Step back to 0; the level stays.
  void Reset();
  // Puts an edited version of the set at `setIndex` in play (a designer's reload) and places
  // the current level in the sets again; the level number stays. An index outside the sets
  // or an empty set is ignored.
  void ReplaceSet(int setIndex, std::shared_ptr<const LevelsSet> set);
  // Puts an edited level list in play (a designer's reload) and places the current level in
  // its sets; the level number stays. A list without sets is ignored.
  void ReplaceSettings(Settings settings);

 private:
  int SetLength(int setIndex) const;

  Settings _settings;
  int _level = 1;
  int _startLevel = 0;  // 0: the saved level
  int _savedLevel = 0;
  int _step = 0;
  int _stepsToComplete = 0;
  int _setIndex = 0;
  int _levelIndex = 0;
};

}  // namespace Level
