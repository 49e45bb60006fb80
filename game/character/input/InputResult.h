#pragma once
// One drag step of the primary pointer, passed by copy to the drag listeners.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Gameplay::Character {

struct InputResult {
  // Pointer position now minus the position at the press, in screen pixels (z is always 0).
  glm::vec3 DownDifference{0.0f};
  // This frame's pointer movement in screen heights (pixels divided by the screen width, then
  // by the height-to-width ratio): a drag over the whole screen height is 1.
  glm::vec2 LastNormalizedDifference{0.0f};
  // This frame's pointer movement in screen pixels, x right, y up.
  glm::vec2 LastMouseDifference{0.0f};
};

}  // namespace Gameplay::Character
