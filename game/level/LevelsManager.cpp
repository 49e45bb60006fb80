#include "game/level/LevelsManager.h"

#include <limits>
#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/di/Container.h"
#include "game/foundation/DataSaver.h"

namespace Level {

std::shared_ptr<LevelsManager::Settings> LevelsManager::Settings::FromJson(
    const nlohmann::json& json, Engine::Assets::LoadContext& context) {
  const Engine::Assets::JsonPath root;
  Engine::Assets::FieldReader fields(json, context, root);
  auto settings = std::make_shared<Settings>();
  fields.Require("sets", settings->sets);
  fields.Read("skipSets", settings->skipSets);
  fields.CheckUnknownKeys();
  if (settings->sets.empty()) fields.Fail("sets", "at least one level set is needed");
  const int count = static_cast<int>(settings->sets.size());
  if (settings->skipSets < 0 || settings->skipSets >= count)
    fields.Fail("skipSets", "must name one of the " + std::to_string(count) + " sets (0.." +
                                std::to_string(count - 1) + "), found " + std::to_string(settings->skipSets));
  return settings;
}

void LevelsManager::Inject(Engine::Di::Container& container) { _settings = container.Resolve<Settings>(); }

void LevelsManager::Initialize() {
  _savedLevel = Others::DataSaver::GetIntProperty(LevelKey, 1);
  // The game never saves a number below 1; one that is there anyway (a hand-edited or foreign
  // save) has no place in the sets, so play starts over, with the file kept aside.
  if (_savedLevel < 1) {
    Others::DataSaver::ReportUnreadable(LevelKey, "level " + std::to_string(_savedLevel) + " is below 1");
    _savedLevel = 1;
  }
  _level = _startLevel >= 1 ? _startLevel : _savedLevel;
  FindSet();
}

int LevelsManager::SetLength(int setIndex) const {
  const auto& set = _settings.sets[static_cast<std::size_t>(setIndex)];
  return set ? static_cast<int>(set->levels.size()) : 0;
}

int LevelsManager::FirstPassLevel() const {
  int before = 0;
  for (int set = 0; set < _setIndex && set < static_cast<int>(_settings.sets.size()); ++set)
    before += SetLength(set);
  return before + _levelIndex + 1;
}

const LevelInfo& LevelsManager::Info() const {
  static const LevelInfo kEmpty;
  if (_setIndex >= static_cast<int>(_settings.sets.size())) return kEmpty;
  const auto& set = _settings.sets[static_cast<std::size_t>(_setIndex)];
  if (!set || _levelIndex < 0 || _levelIndex >= static_cast<int>(set->levels.size())) return kEmpty;
  return set->levels[static_cast<std::size_t>(_levelIndex)];
}

const LevelsSet& LevelsManager::CurrentSet() const {
  static const LevelsSet kEmpty;
  if (_setIndex >= static_cast<int>(_settings.sets.size()) || !_settings.sets[_setIndex]) return kEmpty;
  return *_settings.sets[static_cast<std::size_t>(_setIndex)];
}

bool LevelsManager::NextStep() {
  ++_step;
  return _step == _stepsToComplete;
}

void LevelsManager::NextSet() {
  ++_setIndex;
  if (_setIndex >= static_cast<int>(_settings.sets.size())) _setIndex = _settings.skipSets;
}

void LevelsManager::FindSet() {
  // Always from the first set, so a second call places the same level the same way.
  _setIndex = 0;
  _levelIndex = 0;
  if (_settings.sets.empty() || SetLength(0) == 0) return;
  int n = _level < 1 ? 1 : _level;
  bool wrapped = false;
  for (;;) {
    const int length = SetLength(_setIndex);
    // An empty set would never consume n; loaded settings have none, code-made ones stop here.
    if (length == 0) return;
    if (n <= length) {
      _levelIndex = n - 1;
      return;
    }
    const int before = _setIndex;
    NextSet();
    n -= length;
    if (!wrapped && _setIndex <= before) {
      // Back at skipSets: from here play repeats with a period of the cycle's level count,
      // so whole cycles are skipped instead of walked (a huge saved number stays instant).
      wrapped = true;
      int cycle = 0;
      for (int i = _settings.skipSets; i < static_cast<int>(_settings.sets.size()); ++i)
        cycle += SetLength(i);
      if (cycle > 0) n = (n - 1) % cycle + 1;
    }
  }
}

void LevelsManager::NextLevel() {
  if (_level < std::numeric_limits<int>::max()) ++_level;  // the saved number stays a valid int
  _step = 0;
  ++_levelIndex;
  if (_settings.sets.empty() || _levelIndex >= SetLength(_setIndex)) {
    _levelIndex = 0;
    if (!_settings.sets.empty()) NextSet();
  }
  // Winning an earlier level again (opened with a start level) leaves the player's progress.
  if (_level <= _savedLevel) return;
  Others::DataSaver::SaveProperty(LevelKey, _level);
  _savedLevel = _level;
}

void LevelsManager::ReplaceSet(int setIndex, std::shared_ptr<const LevelsSet> set) {
  if (setIndex < 0 || setIndex >= static_cast<int>(_settings.sets.size()) || !set || set->levels.empty())
    return;
  _settings.sets[static_cast<std::size_t>(setIndex)] = std::move(set);
  FindSet();
}

void LevelsManager::ReplaceSettings(Settings settings) {
  if (settings.sets.empty()) return;
  _settings = std::move(settings);
  FindSet();
}

void LevelsManager::ResetProgress() {
  _startLevel = 0;
  _savedLevel = 1;
  _level = 1;
  _step = 0;
  FindSet();
  Others::DataSaver::SaveProperty(LevelKey, _level);
}

void LevelsManager::Reset() {
  _step = 0;
  Info().Reset();
}

}  // namespace Level
