#include "game/level/LevelInfo.h"

#include <algorithm>
#include <string>

#include "engine/assets/FieldReader.h"

namespace Level {

namespace {

// Past this a building is no level anyone plays: start-up grows with the floor count, and a
// typo of a few digits would otherwise hang the start silently.
constexpr int kMaxFloors = 500;

void ReadObstacle(Engine::Assets::FieldReader& fields, int floors, AdditionInfo& out) {
  fields.Require("floor", out.floor);
  auto inlined = std::make_shared<FloorAdditionInfo>();
  const int slots = inlined->ReadSlots(fields);
  const bool named = fields.Has("info");
  // Checked before the layout file is opened, so the message is about this record.
  if (named && slots > 0)
    fields.Fail(fields.Path(),
                "give either \"info\" (a floor layout) or \"left\"/\"mid\"/\"right\", not both");
  std::shared_ptr<const FloorAdditionInfo> shared;
  if (named) fields.Read("info", shared);
  fields.CheckUnknownKeys();  // a misspelt slot is the likeliest reason for an empty record
  if (!named && slots == 0)
    fields.Fail(fields.Path(),
                "an obstacle record needs \"info\" or at least one of \"left\", \"mid\", \"right\"");
  if (out.floor < 1 || out.floor > floors)
    fields.Fail("floor", "floor " + std::to_string(out.floor) + " is outside the building (floors 1.." +
                             std::to_string(floors) + ")");
  out.info = named ? std::move(shared) : std::move(inlined);
}
// Two records on one floor may share it (a helicopter in front, loot at a window), but no
// window holds two things and no floor two helicopters: the second would stand inside the
// first, or one of them would never be placed.
constexpr const char* kWindowNames[] = {"left", "mid", "right"};

void CheckWindowsFree(Engine::Assets::FieldReader& fields, const std::vector<AdditionInfo>& obstacles,
                      std::size_t index) {
  const AdditionInfo& record = obstacles[index];
  for (std::size_t other = 0; other < index; ++other) {
    if (obstacles[other].floor != record.floor) continue;
    for (int window = 0; window < 3; ++window) {
      const AdditionType mine = record.info->Slot(window);
      const AdditionType theirs = obstacles[other].info->Slot(window);
      const bool clash = mine != AdditionType::None && theirs != AdditionType::None &&
                         ((mine == AdditionType::Helicopter) == (theirs == AdditionType::Helicopter));
      const bool twoHelicopters =
          mine == AdditionType::Helicopter && obstacles[other].info->Has(AdditionType::Helicopter);
      if (clash || twoHelicopters)
        fields.Fail(fields.Path(),
                    (twoHelicopters ? std::string("a second helicopter")
                                    : "the " + std::string(kWindowNames[window]) + " window taken twice") +
                        " on floor " + std::to_string(record.floor) + " (also in the record at obstacles/" +
                        std::to_string(other) + ")");
    }
  }
}

}  // namespace

void LevelInfo::Read(Engine::Assets::FieldReader& fields,
                     const std::shared_ptr<const Building::BuildingInfo>& defaultBuilding) {
  fields.Require("floors", floors);
  if (floors < 0 || floors > kMaxFloors)
    fields.Fail("floors", "a building has 0 to " + std::to_string(kMaxFloors) + " floors, found " +
                              std::to_string(floors));
  if (!fields.Read("building", building)) {
    if (!defaultBuilding)
      fields.Fail(fields.Path(),
                  "missing required field \"building\" (and the set names no default building)");
    building = defaultBuilding;
  }
  obstacles.clear();
  if (const nlohmann::json* list = fields.Take("obstacles")) {
    const Engine::Assets::JsonPath listPath(fields.Path(), "obstacles");
    if (!list->is_array()) fields.Fail(listPath, "expected an array of obstacle records");
    obstacles.resize(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Engine::Assets::JsonPath itemPath(listPath, i);
      Engine::Assets::FieldReader item((*list)[i], fields.Context(), itemPath);
      ReadObstacle(item, floors, obstacles[i]);
      CheckWindowsFree(item, obstacles, i);
    }
    std::stable_sort(obstacles.begin(), obstacles.end(), AdditionInfoComparer{});
  }
}

}  // namespace Level
