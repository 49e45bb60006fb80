#pragma once
// What an animator reports about the state a layer is playing.
#include <cstdint>
#include <string_view>

#include "engine/core/Hash.h"

namespace Engine {

struct AnimatorStateInfo {
  std::int32_t fullPathHash = 0;   // StringToHash("Layer Name.State")
  std::int32_t shortNameHash = 0;  // StringToHash("State")
  // Integer part: completed loops; fraction: progress. Grows past 1 for every state (the pose
  // of a clip that does not loop holds its last frame): 1.5 is halfway through a 2nd loop.
  float normalizedTime = 0.0f;
  float length = 0.0f;  // seconds of one pass at the state's speed; 0 for a state without a clip
  float speed = 1.0f;   // the state's speed times its clip's
  bool loop = false;

  // `name` is the state's short name or its "Layer.State" path.
  bool IsName(std::string_view name) const {
    const std::int32_t hash = StringToHash(name);
    return hash == fullPathHash || hash == shortNameHash;
  }
};

}  // namespace Engine
