/*
 * Derives the picture's column from the drawable's height alone.
 */
#include "app/PortraitView.h"

#include <cmath>

namespace App {

// 1920x1080 gives a 608-wide column (607.5 rounded up) starting at x 656.
PortraitView PortraitViewFor(glm::ivec2 drawable) {
  const int columnWidth = static_cast<int>(std::lround(static_cast<double>(drawable.y) * 9.0 / 16.0));
  if (drawable.x <= columnWidth + 1) return {{0, 0}, drawable};
  return {{(drawable.x - columnWidth) / 2, 0}, {columnWidth, drawable.y}};
}

}  // namespace App
