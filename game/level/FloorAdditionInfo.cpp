/*
 * Turns a JSON record into a floor layout. FromJson adds the rules of a standalone asset around
 * ReadSlots, while level records call ReadSlots directly for slots written inline.
 */
#include "game/level/FloorAdditionInfo.h"

#include "engine/assets/FieldReader.h"

namespace Level {

int FloorAdditionInfo::ReadSlots(Engine::Assets::FieldReader& fields) {
  int count = 0;
  // Each Read adds 1 when its key is present, so a record with left and right gives 2; an absent
  // slot keeps its None.
  count += fields.Read("left", left);
  count += fields.Read("mid", mid);
  count += fields.Read("right", right);
  return count;
}

std::shared_ptr<FloorAdditionInfo> FloorAdditionInfo::FromJson(const nlohmann::json& json,
                                                               Engine::Assets::LoadContext& context) {
  const Engine::Assets::JsonPath root;
  Engine::Assets::FieldReader fields(json, context, root);
  auto info = std::make_shared<FloorAdditionInfo>();
  if (info->ReadSlots(fields) == 0)
    fields.Fail(root, "a floor layout names at least one of \"left\", \"mid\", \"right\"");
  fields.CheckUnknownKeys();
  return info;
}

}  // namespace Level
