#pragma once
// A range of one float: `min` and `max`, in whatever unit its holder states. No ordering is
// enforced; every helper is defined for min > max too.
namespace Engine::Assets {
class FieldReader;
}

namespace Others {

struct FloatBounds {
  float min = 0.0f;
  float max = 0.0f;

  FloatBounds() = default;
  FloatBounds(float minValue, float maxValue) : min(minValue), max(maxValue) {}

  // Authored as { "min": -2, "max": 2 }; a missing key keeps 0.
  void ReadFields(Engine::Assets::FieldReader& fields);
};

}  // namespace Others
