#pragma once
// Binds the screens: menu, run, result panels, the HUD and the fade, all scene components.
//
// Authored (all required): { "type": "UiInstaller", "menuPanel": "@Path:MenuPanel",
//   "gamePanel": "@Path:GamePanel", "completePanel": "@Path:CompletePanel",
//   "gameOverPanel": "@Path:GameOverPanel", "sharedPanel": "@Path:SharedPanel",
//   "fadePanel": "@Path:TransitionFadePanel" }; optional "pauseMenu": "@Path:PauseMenu".
#include "engine/core/Component.h"
#include "game/flow/installers/Installer.h"

namespace Engine::Assets {
class FieldReader;
}
namespace Ui::Panels {
class CompletePanel;
class GameOverPanel;
class GamePanel;
class MenuPanel;
class SharedPanel;
class PauseMenu;
class TransitionFadePanel;
}  // namespace Ui::Panels

namespace Installers {

class UiInstaller : public Engine::Component, public Installer {
 public:
  void InstallBindings(Engine::Di::Container& container) override;
  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  Ui::Panels::MenuPanel* menuPanel = nullptr;
  Ui::Panels::GamePanel* gamePanel = nullptr;
  Ui::Panels::CompletePanel* completePanel = nullptr;
  Ui::Panels::GameOverPanel* gameOverPanel = nullptr;
  Ui::Panels::SharedPanel* sharedPanel = nullptr;
  Ui::Panels::TransitionFadePanel* fadePanel = nullptr;
  Ui::Panels::PauseMenu* pauseMenu = nullptr;  // optional: a scene without a pause
};

}  // namespace Installers
