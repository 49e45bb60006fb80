#pragma once
// Fills the complete panel in when it is shown: "LEVEL n" of the level just won, and its haul
// of loot with the banked total (the LootTally, which keeps both until the next run starts). The levels
// manager has moved on to the next level by then (the complete state advances it as it
// enters), so the number is taken when the robber's win is announced: this helper listens
// from its creation, when the scene loads, and the game state subscribes to the win again at
// the start of every run, so this helper hears it first, before the level advances. Only the
// first announcement before the panel shows is taken.
//
// Authored on the complete panel's node:
//   { "type": "CompletedLevel", "panel": "@Path:CompletePanel" } (optional: the
//   CompletePanel on this node). The container injects the levels manager and the loot tally.
#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}
namespace Level {
class LevelsManager;
}
namespace Controllers {
class LootTally;
}
namespace Ui::Panels {
class CompletePanel;
}

namespace Ui::Components {

class CompletedLevel : public Engine::Component {
 public:
  CompletedLevel();
  // Leaves the win announcements (a panel never shown never woke, so OnDestroy would miss it).
  ~CompletedLevel() override;

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Inject(Engine::Di::Container& container) override;
  void Awake() override;
  // The panel is shown: its level label is filled in.
  void OnEnable() override;

  // The level of the latest win, 0 before any.
  int Level() const { return _level; }

  // For code-built panels (tests, tools).
  void SetPanel(Panels::CompletePanel* panel) { _panel = panel; }
  void SetLevelsManager(Level::LevelsManager* levels) { _levelsManager = levels; }
  void SetLootTally(Controllers::LootTally* tally) { _lootTally = tally; }

 private:
  void OnWin();

  Panels::CompletePanel* _panel = nullptr;
  Level::LevelsManager* _levelsManager = nullptr;
  Controllers::LootTally* _lootTally = nullptr;
  int _level = 0;
  bool _waitingForPanel = false;  // a win was taken and its panel has not shown yet
};

}  // namespace Ui::Components
