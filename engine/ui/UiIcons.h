#pragma once
// The procedural icons of Image, built from convex pieces and arcs in a unit square
// ([-1, 1] on both axes, y up) that `transform` maps to screen pixels.
#include <cstdint>

#include "engine/ui/Image.h"
#include "engine/ui/UiPainter.h"

namespace Engine::detail {

void BuildIcon(UiPainter& painter, const Affine2D& transform, ImageIcon icon, std::uint32_t color);

}  // namespace Engine::detail
