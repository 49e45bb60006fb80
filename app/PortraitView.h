#pragma once
// The game is portrait. A window wider than 9:16 shows it in a centred 9:16 column with black
// bars at its sides, as the web page does with its canvas (app/web/index.html); a narrower
// window is filled, the camera fitting the building to a tall screen itself.
#include <glm/vec2.hpp>

namespace App {

struct PortraitView {
  glm::ivec2 origin{0};  // of the picture in the drawable, pixels from the bottom-left
  glm::ivec2 size{0};
};

// Where the picture goes in a drawable of `drawable` pixels. One within a pixel of 9:16 is
// filled, so a canvas rounded to whole pixels never gets a bar a pixel wide.
PortraitView PortraitViewFor(glm::ivec2 drawable);

}  // namespace App
