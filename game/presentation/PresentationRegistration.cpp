#include "game/presentation/PresentationRegistration.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/RecordLoader.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/LootEffect.h"
#include "game/presentation/PoolEffect.h"
#include "game/presentation/SaveNotice.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/camera/CameraFollow.h"
#include "game/presentation/camera/CameraPerspectiveFitter.h"
#include "game/presentation/settings/PressAnimation.h"
#include "game/presentation/settings/PressButton.h"
#include "game/presentation/settings/SettingsSwitches.h"
#include "game/presentation/settings/SettingsUi.h"

namespace Game {

void RegisterPresentationComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Controllers::AudioController>("AudioController");
  components.Register<Pool::PoolEffect>("PoolEffect");
  components.Register<Pool::LootEffect>("LootEffect");
  components.Register<Packages::Cam::Scripts::CameraController>("CameraController");
  components.Register<Packages::Cam::Scripts::CameraFollow>("CameraFollow");
  components.Register<Packages::UI::SettingsUi>("SettingsUi");
  components.Register<Packages::UI::SettingsSwitches>("SettingsSwitches");
  components.Register<Packages::UI::Button::Scripts::PressButton>("PressButton");
  components.Register<Packages::UI::SaveNotice>("SaveNotice");
}

void RegisterPresentationAssetLoaders(Engine::Assets::AssetDatabase& database) {
  Engine::Assets::RegisterRecordLoader<Controllers::AudioController::Settings>(database);
  Engine::Assets::RegisterRecordLoader<Packages::Cam::Scripts::Fit::CameraPerspectiveFitter>(database);
  Engine::Assets::RegisterRecordLoader<Packages::UI::Button::Scripts::PressAnimation>(database);
}

}  // namespace Game
