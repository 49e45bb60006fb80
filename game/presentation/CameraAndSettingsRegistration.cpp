/*
 * Binds the names used in authored data to component classes, and settings types to loaders that
 * build them from JSON. Components are registered by string, records by C++ type. Both calls must
 * come before the first load of data that uses them.
 */
#include "game/presentation/CameraAndSettingsRegistration.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/camera/CameraFollow.h"
#include "game/presentation/camera/CameraPerspectiveFitter.h"
#include "game/presentation/settings/PressAnimation.h"
#include "game/presentation/settings/PressButton.h"
#include "game/presentation/settings/SettingsSwitches.h"
#include "game/presentation/settings/SettingsUi.h"

namespace Game {

namespace {
// A settings record read field by field through its own ReadFields; unknown keys are errors.
template <typename T>
void RegisterRecord(Engine::Assets::AssetDatabase& database) {
  database.RegisterLoader<T>([](const nlohmann::json& json, Engine::Assets::LoadContext& context) {
    const Engine::Assets::JsonPath root;
    Engine::Assets::FieldReader fields(json, context, root);
    auto record = std::make_shared<T>();
    record->ReadFields(fields);
    // Comes after ReadFields, because only those reads tell the reader which keys the record
    // knows.
    fields.CheckUnknownKeys();
    return record;
  });
}
}  // namespace

void RegisterCameraAndSettingsComponents(Engine::Assets::ComponentRegistry& components) {
  // The string is what authored data refers to: the class may move to another namespace, but a
  // changed string no longer matches existing data.
  components.Register<Packages::Cam::Scripts::CameraController>("CameraController");
  components.Register<Packages::Cam::Scripts::CameraFollow>("CameraFollow");
  components.Register<Packages::UI::SettingsUi>("SettingsUi");
  components.Register<Packages::UI::SettingsSwitches>("SettingsSwitches");
  components.Register<Packages::UI::Button::Scripts::PressButton>("PressButton");
}

void RegisterCameraAndSettingsAssetLoaders(Engine::Assets::AssetDatabase& database) {
  RegisterRecord<Packages::Cam::Scripts::Fit::CameraPerspectiveFitter>(database);
  RegisterRecord<Packages::UI::Button::Scripts::PressAnimation>(database);
}

}  // namespace Game
