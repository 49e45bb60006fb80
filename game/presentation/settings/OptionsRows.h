#pragma once
// The settings menu's option rows: each row is a button with the option's name (its "Label")
// and its current choice (its "Value", a string key or the speed's percent); a tap steps to
// the next choice, which the OptionsController saves at once. The last row asks before it
// resets the player's progress: a confirmation card with RESET and CANCEL. Resetting starts
// the player over on level 1 (built at once), with no loot banked and every tutorial hint to
// be seen again; it is offered in the main menu only (the row is locked while a run is on or
// paused).
//
// A scene component of the settings menu prefab, beside SettingsSwitches. Without an
// OptionsController (a scene without the game) the rows show their authored text.
//
// Authored: "speed", "reducedMotion", "vibration", "textSize", "reset" ("@Row:Button"; the
// choice is the Text of each row's child "Value"); "confirm" (the confirmation card's node),
// "confirmReset", "cancelReset" (its buttons). All required.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Weak.h"
#include "game/foundation/GameOptions.h"

namespace Engine {
class Button;
class Node;
class Text;
namespace Assets {
class FieldReader;
}
}  // namespace Engine
namespace Controllers {
class EnvironmentController;
class LootTally;
class OptionsController;
}  // namespace Controllers
namespace Level {
class LevelsManager;
}
namespace Managers {
class LevelsLoader;
}

namespace Packages::UI {

class OptionsRows : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);
  void Inject(Engine::Di::Container& container) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Closes an open confirmation card (Escape); false when none was open.
  bool CloseConfirmation();
  bool ConfirmationOpen() const;

  // The string keys of the choices the rows show for a set of options.
  static std::string_view MotionKey(const Others::GameOptions& options);
  static std::string_view VibrationKey(const Others::GameOptions& options);
  static std::string_view TextSizeKey(const Others::GameOptions& options);

 private:
  void ClickSpeed();
  void ClickMotion();
  void ClickVibration();
  void ClickTextSize();
  void ClickReset();
  void ConfirmReset();
  void CancelReset();
  void Refresh(const Others::GameOptions& options);
  // The row's "Value" text, null when the row has none.
  static Engine::Text* Value(Engine::Button* row);

  Engine::Button* _speed = nullptr;
  Engine::Button* _motion = nullptr;
  Engine::Button* _vibration = nullptr;
  Engine::Button* _textSize = nullptr;
  Engine::Button* _reset = nullptr;
  Engine::Node* _confirm = nullptr;
  Engine::Button* _confirmReset = nullptr;
  Engine::Button* _cancelReset = nullptr;
  Engine::Weak<Controllers::OptionsController> _controller;
  Level::LevelsManager* _levels = nullptr;
  Managers::LevelsLoader* _loader = nullptr;
  Controllers::EnvironmentController* _environment = nullptr;
  Controllers::LootTally* _loot = nullptr;
  Engine::EventToken _changed;
};

}  // namespace Packages::UI
