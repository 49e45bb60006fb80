/*
 * Ties the names used in authored data to the presentation types they create, and makes the
 * settings records loadable. The two functions fill separate tables: the component registry, where
 * a string stands for a type, and the asset database, where the record type alone is passed. No
 * component or record is created here and no state is kept, so both have to run before the scenes,
 * prefabs and settings that use these types are read.
 */
#include "game/presentation/PresentationRegistration.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/RecordLoader.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/CompleteEffectEvent.h"
#include "game/presentation/EffectsManager.h"
#include "game/presentation/LootEffect.h"
#include "game/presentation/PoolEffect.h"
#include "game/presentation/SaveNotice.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/camera/CameraFollow.h"
#include "game/presentation/camera/CameraPerspectiveFitter.h"
#include "game/presentation/feedback/GameFeedback.h"
#include "game/presentation/panels/CompletePanel.h"
#include "game/presentation/panels/CompletedLevel.h"
#include "game/presentation/panels/FadeButton.h"
#include "game/presentation/panels/FillBar.h"
#include "game/presentation/panels/GameOverPanel.h"
#include "game/presentation/panels/GameOverProgress.h"
#include "game/presentation/panels/GamePanel.h"
#include "game/presentation/panels/MenuPanel.h"
#include "game/presentation/panels/SharedPanel.h"
#include "game/presentation/panels/StartGameButton.h"
#include "game/presentation/panels/TransitionFadePanel.h"
#include "game/presentation/preview/LevelPreview.h"
#include "game/presentation/settings/LanguageSwitch.h"
#include "game/presentation/settings/PressAnimation.h"
#include "game/presentation/settings/PressButton.h"
#include "game/presentation/settings/SettingsSwitches.h"
#include "game/presentation/settings/SettingsUi.h"
#include "game/presentation/sky/SkyBySet.h"

namespace Game {

// A string here is what the "type" of an authored component is matched against, so renaming one
// breaks the data that uses it while the C++ still compiles. The strings carry no namespace:
// Packages::UI::Button::Scripts::PressButton is plain "PressButton", so a new entry needs a name
// that differs from those already taken.
void RegisterPresentationComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<Controllers::AudioController>("AudioController");
  components.Register<Pool::PoolEffect>("PoolEffect");
  components.Register<Pool::LootEffect>("LootEffect");
  components.Register<Presentation::CompleteEffectEvent>("CompleteEffectEvent");
  components.Register<Packages::Cam::Scripts::CameraController>("CameraController");
  // CameraController looks for this component on its own node and does not add it, so authored
  // data has to list both; without it the controller logs an error and the camera neither follows
  // nor glides.
  components.Register<Packages::Cam::Scripts::CameraFollow>("CameraFollow");
  components.Register<Packages::UI::SettingsUi>("SettingsUi");
  components.Register<Packages::UI::SettingsSwitches>("SettingsSwitches");
  components.Register<Packages::UI::LanguageSwitch>("LanguageSwitch");
  components.Register<Packages::UI::Button::Scripts::PressButton>("PressButton");
  components.Register<Managers::EffectsManager>("EffectsManager");
  components.Register<Ui::Panels::MenuPanel>("MenuPanel");
  components.Register<Ui::Panels::GamePanel>("GamePanel");
  components.Register<Ui::Panels::SharedPanel>("SharedPanel");
  components.Register<Ui::Panels::CompletePanel>("CompletePanel");
  components.Register<Ui::Panels::GameOverPanel>("GameOverPanel");
  components.Register<Ui::Panels::TransitionFadePanel>("TransitionFadePanel");
  components.Register<Ui::Components::FillBar>("FillBar");
  components.Register<Ui::Components::StartGameButton>("StartGameButton");
  components.Register<Ui::Components::FadeButton>("FadeButton");
  components.Register<Ui::Components::GameOverProgress>("GameOverProgress");
  components.Register<Ui::Components::CompletedLevel>("CompletedLevel");
  components.Register<Presentation::LevelPreview>("LevelPreview");
  components.Register<Presentation::GameFeedback>("GameFeedback");
  components.Register<Presentation::SkyBySet>("SkyBySet");
  components.Register<Packages::UI::SaveNotice>("SaveNotice");
}

void RegisterPresentationAssetLoaders(Engine::Assets::AssetDatabase& database) {
  Engine::Assets::RegisterRecordLoader<Controllers::AudioController::Settings>(database);
  // CameraController requires its "fitter" field, so the camera's setup depends on this loader.
  // The fitter's two nested profiles need none of their own, since its ReadFields reads them in
  // place.
  Engine::Assets::RegisterRecordLoader<Packages::Cam::Scripts::Fit::CameraPerspectiveFitter>(database);
  Engine::Assets::RegisterRecordLoader<Packages::UI::Button::Scripts::PressAnimation>(database);
  Engine::Assets::RegisterRecordLoader<Managers::EffectsManager::Settings>(database);
}

}  // namespace Game
