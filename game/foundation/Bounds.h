#pragma once
// Clamping helpers for the range records.
#include "game/foundation/FloatBounds.h"

namespace Extensions {

// 0 below 0, 1 above 1, else t.
constexpr float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

struct Bounds {
  // `min` below min, otherwise `max` above max, otherwise value. With min > max, values below
  // min give min and all others give max.
  static constexpr float Clamp(const Others::FloatBounds& bounds, float value) {
    if (value < bounds.min) return bounds.min;
    if (value > bounds.max) return bounds.max;
    return value;
  }
};

}  // namespace Extensions
