#pragma once
// Binds the tuning records of the game's long-lived controllers: the level list, the
// building colours and the audio settings. Each record is an asset of its own; a record
// whose type is bound already (a test's or a tool's own settings) keeps that binding.
//
// Authored: { "type": "GameSettingsInstaller", "levelSettings": "settings/levels",
//             "colorsSettings": "settings/building_colors", "audioSettings": "settings/audio" }
// (all required).
#include <memory>

#include "engine/core/Component.h"
#include "game/flow/installers/Installer.h"
#include "game/level/LevelsManager.h"
#include "game/level/building/ColorsController.h"
#include "game/presentation/AudioController.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Installers {

class GameSettingsInstaller : public Engine::Component, public Installer {
 public:
  void InstallBindings(Engine::Di::Container& container) override;
  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  std::shared_ptr<const Level::LevelsManager::Settings> levelSettings;
  std::shared_ptr<const Controllers::ColorsController::Settings> colorsSettings;
  std::shared_ptr<const Controllers::AudioController::Settings> audioSettings;
};

}  // namespace Installers
