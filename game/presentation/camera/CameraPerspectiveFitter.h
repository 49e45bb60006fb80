#pragma once
// Where the camera stands and how low it may go, blended between two aspect profiles: a
// "wide" screen (a short, broad phone or a tablet) and a "tall" one. The blend runs linearly
// in the screen's height / width between the two profiles' ratios and holds beyond them.
//
// A settings asset (settings/camera):
//   { "wide": { "ratio": 1.5, "stopY": 2.0, "position": [0, 4, -14] },
//     "tall": { "ratio": 2.0, "stopY": 3.0, "position": [0, 4, -18] } }
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine::Assets {
class FieldReader;
}

namespace Packages::Cam::Scripts {
class CameraController;
}

namespace Packages::Cam::Scripts::Fit {

class CameraPerspectiveFitter {
 public:
  struct SizeInfo {
    // Screen height / screen width at which this profile applies fully; above 0.
    float ratio = 1.0f;
    // The camera's stop height for this profile, world units.
    float stopY = 0.0f;
    // The camera's world position for this profile.
    glm::vec3 position{0.0f};

    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  // Where the camera stands on one screen, and how low it may go there.
  struct Placement {
    glm::vec3 position{0.0f};
    float stopY = 0.0f;
  };

  SizeInfo tall;
  SizeInfo wide;

  // 0 at or beyond the wide profile, 1 at or beyond the tall one; 0 when both ratios are equal.
  float BlendFor(glm::vec2 screenPixels) const;
  Placement For(glm::vec2 screenPixels) const;
  // Places the camera's node for its screen and returns the stop height for it.
  float Use(CameraController& camera) const;

  // Both profiles are required.
  void ReadFields(Engine::Assets::FieldReader& fields);
};

}  // namespace Packages::Cam::Scripts::Fit
