#pragma once
// A range of one float: `min` and `max`, in whatever unit its holder states. No ordering is
// enforced; every helper is defined for min > max too.
namespace Others {

struct FloatBounds {
  float min = 0.0f;
  float max = 0.0f;

  FloatBounds() = default;
  FloatBounds(float minValue, float maxValue) : min(minValue), max(maxValue) {}
};

}  // namespace Others
