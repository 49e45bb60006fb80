#pragma once
// Binds what plays one level attempt: the scene's effects, camera rig, robber, rope, getaway
// car and speech bubbles (scene components, referenced here), and the environment
// controller, building builder and obstacle placement, which the container creates.
//
// Authored (all required): { "type": "GameplayInstaller", "effectsManager": "@Path:EffectsManager",
//   "cameraController": "@Path:CameraController", "characterController": "@Path:CharacterController",
//   "ropeController": "@Path:RopeController", "car": "@Path:Car", "dialogueSystem": "@Path:DialogueSystem" }
#include "engine/core/Component.h"
#include "game/flow/installers/Installer.h"

namespace Controllers {
class RopeController;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Gameplay {
class Car;
class DialogueSystem;
}  // namespace Gameplay
namespace Gameplay::Character {
class CharacterController;
}
namespace Managers {
class EffectsManager;
}
namespace Packages::Cam::Scripts {
class CameraController;
}

namespace Installers {

class GameplayInstaller : public Engine::Component, public Installer {
 public:
  void InstallBindings(Engine::Di::Container& container) override;
  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  Managers::EffectsManager* effectsManager = nullptr;
  Packages::Cam::Scripts::CameraController* cameraController = nullptr;
  Gameplay::Character::CharacterController* characterController = nullptr;
  Controllers::RopeController* ropeController = nullptr;
  Gameplay::Car* car = nullptr;
  Gameplay::DialogueSystem* dialogueSystem = nullptr;
};

}  // namespace Installers
