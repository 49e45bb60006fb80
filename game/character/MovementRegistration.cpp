/*
 * Registers the move component under a string and the push-off record by type alone, so only the
 * component has a name to keep equal to the one in CharacterRegistration.cpp.
 */
#include "game/character/MovementRegistration.h"

#include "engine/assets/RecordLoader.h"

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

// Must run before the database is asked for a PushOffAnimation.
void RegisterMovementAssetLoaders(Engine::Assets::AssetDatabase& database) {
  Engine::Assets::RegisterRecordLoader<PushOffAnimation>(database);
}

}  // namespace Gameplay::Character
