#pragma once
// Binds the tuning records of the run: the environment's, the obstacle placement's and the
// effects'. A record whose type is bound already keeps that binding.
//
// Authored (all required): { "type": "GameplaySettingsInstaller",
//   "environmentSettings": "settings/environment",
//   "obstaclesSettings": "settings/obstacles/obstacles", "effectsSettings": "settings/effects" }
#include <memory>

#include "engine/core/Component.h"
#include "game/flow/installers/Installer.h"
#include "game/level/obstacles/ObstaclesController.h"
#include "game/presentation/EffectsManager.h"
#include "game/run/EnvironmentController.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Installers {

class GameplaySettingsInstaller : public Engine::Component, public Installer {
 public:
  void InstallBindings(Engine::Di::Container& container) override;
  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  std::shared_ptr<const Controllers::EnvironmentController::Settings> environmentSettings;
  std::shared_ptr<const Level::ObstaclesController::Settings> obstaclesSettings;
  std::shared_ptr<const Managers::EffectsManager::Settings> effectsSettings;
};

}  // namespace Installers
