#pragma once
// Binds the game's own long-lived objects: the audio switches and the state stack (both
// scene components, referenced here), and the level progression, level loading and building
// colours, which the container creates when first needed.
//
// Authored: { "type": "GameInstaller", "gameStatesManager": "@Path:GameStatesManager",
//             "audioController": "@Path:AudioController" } (both required); optional
//             "optionsController": "@Path:OptionsController".
#include "engine/core/Component.h"
#include "game/flow/installers/Installer.h"

namespace Controllers {
class AudioController;
class OptionsController;
}  // namespace Controllers
namespace Engine::Assets {
class FieldReader;
}
namespace Managers {
class GameStatesManager;
}

namespace Installers {

class GameInstaller : public Engine::Component, public Installer {
 public:
  void InstallBindings(Engine::Di::Container& container) override;
  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  Managers::GameStatesManager* gameStatesManager = nullptr;
  Controllers::AudioController* audioController = nullptr;
  Controllers::OptionsController* optionsController = nullptr;  // optional
};

}  // namespace Installers
