/*
 * Issues and retires slot-and-generation ids from two process-wide vectors, reusing freed slots
 * before growing the table.
 */
#include "engine/core/Weak.h"

namespace Engine::detail {

std::vector<std::uint32_t>& LifeTable::Generations() {
  static std::vector<std::uint32_t> generations;
  return generations;
}

std::vector<std::uint32_t>& LifeTable::FreeSlots() {
  static std::vector<std::uint32_t> freeSlots;
  return freeSlots;
}

LifeTable::Id LifeTable::Acquire() {
  auto& generations = Generations();
  auto& freeSlots = FreeSlots();
  if (!freeSlots.empty()) {
    const std::uint32_t slot = freeSlots.back();
    freeSlots.pop_back();
    // Release has already raised this generation: after {0, 1} is released, slot 0 comes back as
    // {0, 2} and old handles stay dead.
    return Id{slot, generations[slot]};
  }
  generations.push_back(1);
  return Id{static_cast<std::uint32_t>(generations.size() - 1), 1};
}

void LifeTable::Release(Id id) {
  // A second release would list the slot as free twice and give two objects the same id.
  if (!IsAlive(id)) return;
  auto& generations = Generations();
  // Skip 0 on wrap-around: generation 0 means "never alive".
  if (++generations[id.slot] == 0) generations[id.slot] = 1;
  FreeSlots().push_back(id.slot);
}

}  // namespace Engine::detail
