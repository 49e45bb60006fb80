#pragma once
// One push-off from the wall: the robber swings out to a turning point and back, both halves
// along the local z of the node it moves (the distance from the wall, relative to its parent).
//
// A settings record. Authored either as its own asset (settings/.../push-off.json, loaded
// through the loader RegisterCharacterAssetLoaders installs) or inline where a state names it:
//   { "duration": 0.25, "bounds": { "min": 0, "max": -1.2 },
//     "fromEase": "OutQuad", "returnEase": "InQuad" }
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "game/foundation/FloatBounds.h"

namespace Engine {
class Node;
}
namespace Engine::Assets {
class FieldReader;
}

namespace Gameplay::Character {

struct PushOffAnimation {
  // Seconds of each half; a push-off lasts twice this. Above 0.
  float duration = 0.25f;
  // Local z (world units) of the turning point (`max`) and of the end point (`min`).
  Others::FloatBounds bounds;
  // Ease of the outward half and of the return half.
  Engine::Ease fromEase = Engine::Ease::OutQuad;
  Engine::Ease returnEase = Engine::Ease::OutQuad;

  // `duration` and `bounds` are required; the eases default to OutQuad. A duration that is
  // not above 0 (a push-off that would end in the frame it starts) or bounds that are not
  // finite are refused.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Starts one push-off of `item` now: its local z to bounds.max in `duration` seconds with
  // fromEase, then to bounds.min in `duration` seconds with returnEase. Each half starts from
  // the live local z, so a push-off begun mid-swing does not jump.
  Engine::Sequence Play(Engine::Node& item) const;
};

}  // namespace Gameplay::Character
