#pragma once
// How a helicopter's searchlights sweep: every light swings its yaw from `widthAngleBounds.min`
// to `widthAngleBounds.max` and back, forever, all lights in step. One record is shared by
// every helicopter of a template (an asset, "settings/helicopter/spotlight"); it holds no
// playback state, so one record can drive any number of sweeps at once.
#include <memory>
#include <span>

#include <nlohmann/json_fwd.hpp>

#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "game/foundation/FloatBounds.h"
#include "game/foundation/Vector3Bounds.h"

namespace Engine {
class Node;
}
namespace Engine::Assets {
class FieldReader;
class LoadContext;
}  // namespace Engine::Assets

namespace Gameplay::Obstacles {

struct HelicopterSpotLightAnimation {
  // Seconds of one sweep from one end to the other (above 0).
  float duration = 1.5f;
  // Yaw in degrees (rotation about the vertical axis): `min` where a sweep starts, `max` at
  // its far end. The ends lie less than 180 degrees apart: rotations take the shorter way
  // round, so a wider pair would swing the light the other way, behind the helicopter.
  Others::FloatBounds widthAngleBounds{-30.0f, 30.0f};
  // Of each leg; the way back plays the same ease reversed in time.
  Engine::Ease ease = Engine::Ease::InOutSine;

  // Builds and starts the sweep of `items` (each light's local rotation, Euler degrees): an
  // endless yoyo sequence whose one loop is one sweep. Each light is set to its start at once
  // and turns with the first one. No items: an empty (inactive) handle.
  Engine::Sequence Play(std::span<Engine::Node* const> items) const;
  // The start and end rotation (Euler degrees) of one light: its current world pitch and roll,
  // with the yaw of either end of the sweep.
  Others::Vector3Bounds GetBounds(const Engine::Node& item) const;

  // Authored: { "duration": 1.6, "widthAngleBounds": { "min": -30, "max": 30 }, "ease": "InOutSine" }.
  void ReadFields(Engine::Assets::FieldReader& fields);
  // The asset loader.
  static std::shared_ptr<HelicopterSpotLightAnimation> FromJson(const nlohmann::json& json,
                                                                Engine::Assets::LoadContext& context);
};

}  // namespace Gameplay::Obstacles
