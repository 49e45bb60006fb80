/*
 * Looks up the player layer's mask once, in a function-local static, and reuses it.
 */
#include "game/foundation/Layer.h"

#include "engine/core/Layers.h"

namespace Constants {

std::uint32_t Layer::PlayerMask() {
  static const std::uint32_t mask = Engine::Layers::Mask({"Player"});
  return mask;
}

}  // namespace Constants
