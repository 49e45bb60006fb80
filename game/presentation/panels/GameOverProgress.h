#pragma once
// Fills the game-over panel in when it is shown: the current level and how far down the
// robber got in this attempt ("COMPLETED: 57%"), from the last descent report
// (CharacterController::OnMoveDown's percent), and a headline that says what ended the run:
// caught (an officer or a searchlight) or a crash into an air conditioner. It listens from
// the moment it is created, so it hears the run even though the panel stays hidden (and the
// helper asleep) until the loss.
//
// Authored on the game-over panel's node:
//   { "type": "GameOverProgress", "panel": "@Path:GameOverPanel" } (optional: the
//   GameOverPanel on this node), optional "headline": "@Path:Text" with "caughtHeadline"
//   (the string table's key, default "gameover.busted") and "crashHeadline" (default
//   "gameover.wipeout"); a loss heard as neither keeps the authored headline. The container
//   injects the levels manager.
#include <string>

#include "engine/core/Component.h"

namespace Engine {
class Text;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Level {
class LevelsManager;
}
namespace Gameplay::Obstacles {
class Police;
}
namespace Ui::Panels {
class GameOverPanel;
}

namespace Ui::Components {

class GameOverProgress : public Engine::Component {
 public:
  GameOverProgress();
  // Leaves the descent reports (a panel never shown never woke, so OnDestroy would miss it).
  ~GameOverProgress() override;

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Inject(Engine::Di::Container& container) override;
  void Awake() override;
  // The panel is shown: its labels are filled in.
  void OnEnable() override;

  // Descent fraction of the latest report, 0 before any.
  float Progression() const { return _progression; }

  // For code-built panels (tests, tools).
  void SetPanel(Panels::GameOverPanel* panel) { _panel = panel; }
  void SetLevelsManager(Level::LevelsManager* levels) { _levelsManager = levels; }
  void SetHeadline(Engine::Text* headline) { _headline = headline; }

 private:
  enum class Cause { Unknown, Caught, Crash };

  void OnMoveDown(float y, float percent);
  void OnCaught(Gameplay::Obstacles::Police*) { _cause = Cause::Caught; }
  void OnCrash() { _cause = Cause::Crash; }
  void ShowHeadline();

  Panels::GameOverPanel* _panel = nullptr;
  Level::LevelsManager* _levelsManager = nullptr;
  float _progression = 0.0f;
  Engine::Text* _headline = nullptr;
  std::string _caughtHeadline = "gameover.busted";
  std::string _crashHeadline = "gameover.wipeout";
  // The headline's own key, or its text when it has none.
  std::string _authoredKey;
  std::string _authoredHeadline;
  Cause _cause = Cause::Unknown;
};

}  // namespace Ui::Components
