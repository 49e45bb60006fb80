#pragma once
// Picks a list entry by a number that may run past the list's end (a level number).
namespace Extensions {

struct IndexNormalizer {
  // `index` when below `count`, else the truncated remainder (so negative indices pass
  // unchanged). A count of 0 or less has no valid index; 0 is returned instead of dividing by
  // zero, and callers guard against empty lists.
  static constexpr int GetLoop(int index, int count) {
    if (index < count) return index;
    if (count <= 0) return 0;
    return index % count;
  }
};

}  // namespace Extensions
