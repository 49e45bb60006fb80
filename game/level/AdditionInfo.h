#pragma once
// One record of a level's obstacle layout: a floor (1 = the lowest) and its layout.
#include <memory>

#include "game/level/FloorAdditionInfo.h"

namespace Level {

struct AdditionInfo {
  int floor = 1;
  // Shared with other records when it names a floor layout asset; never null once loaded.
  std::shared_ptr<const FloorAdditionInfo> info;
};

// Orders records by floor, ascending: -1, 0, +1 as x's floor is below, equal to or above y's.
struct AdditionInfoComparer {
  static int Compare(const AdditionInfo& x, const AdditionInfo& y) {
    return x.floor < y.floor ? -1 : (x.floor > y.floor ? 1 : 0);
  }
  bool operator()(const AdditionInfo& x, const AdditionInfo& y) const { return x.floor < y.floor; }
};

}  // namespace Level
