/*
 * Reads one pairing of type and template.
 */
#include "game/level/obstacles/AdditionTypePair.h"

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"

namespace Level {

void AdditionTypePair::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("type", type);
  // Tested before the template is read, so a None entry is reported for its type first.
  if (type == AdditionType::None) fields.Fail("type", "\"None\" places nothing and takes no template");
  fields.Require("template", templ);
}

}  // namespace Level
