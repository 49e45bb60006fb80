#pragma once
// One authored level: how many floors the building has between basement and roof, which
// building style it is stacked from, and what stands at the floors' windows.
#include <memory>
#include <vector>

#include "game/level/AdditionInfo.h"
#include "game/level/BuildingInfo.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Level {

struct LevelInfo {
  int floors = 0;
  std::shared_ptr<const Building::BuildingInfo> building;
  // Sorted by floor at load (stable: records of one floor keep their authored order).
  std::vector<AdditionInfo> obstacles;

  // Levels keep no per-run state.
  void Reset() const {}

  // Reads one level record; `defaultBuilding` (may be null) is the set's building style for
  // records that name none. Every obstacle's floor must lie in 1..floors.
  void Read(Engine::Assets::FieldReader& fields,
            const std::shared_ptr<const Building::BuildingInfo>& defaultBuilding);
};

}  // namespace Level
