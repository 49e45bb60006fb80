#include "game/character/MovementRegistration.h"

#include <memory>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/movement/PushOffAnimation.h"

namespace Gameplay::Character {

void RegisterMovementComponents(Engine::Assets::ComponentRegistry& components) {
  components.Register<CharacterMoveController>("CharacterMoveController");
}

void RegisterMovementAssetLoaders(Engine::Assets::AssetDatabase& database) {
  database.RegisterLoader<PushOffAnimation>(
      [](const nlohmann::json& json, Engine::Assets::LoadContext& context) {
        const Engine::Assets::JsonPath root;
        Engine::Assets::FieldReader fields(json, context, root);
        auto animation = std::make_shared<PushOffAnimation>();
        animation->ReadFields(fields);
        fields.CheckUnknownKeys();
        return animation;
      });
}

}  // namespace Gameplay::Character
