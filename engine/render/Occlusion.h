#pragma once
// Which objects of a frame are hidden behind the big solid boxes in front of them, so they
// are not drawn at all. A GPU rejects hidden pixels by depth, but only after it rasterised
// them: behind the building's walls stand towers and a skyline that cover the screen several
// times over, and the sky's full-screen triangle is rasterised even where nothing shows it.
//
// Occluders are world-aligned solid boxes (MeshRenderer::occluder). Each stands on screen for
// a few rectangles (bands of its outline) it is sure to cover, each at the deepest its faces
// toward the camera reach there. An
// object is hidden when the rectangle of its bounds on screen (the part within the screen)
// lies inside the union of the rectangles of occluders wholly nearer than its nearest point.
// Conservative: in doubt (an object crossing the camera's plane, a face seen too obliquely
// for its rectangle to fit) nothing is hidden. Coordinates are normalised device ones.
#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/render/Bounds.h"

namespace Engine {

class Occlusion {
 public:
  // Starts a frame seen through `viewProj` from `eye`; forgets the last frame's occluders.
  void Begin(const glm::mat4& viewProj, const glm::vec3& eye);
  // A solid box, axis-aligned in the world.
  void AddOccluder(const Bounds& box);
  std::size_t OccluderCount() const { return _occluders.size(); }

  // Whether everything within `bounds` (world space) lies behind occluders.
  bool Hides(const Bounds& bounds) const;
  // Whether the occluders cover every pixel of the screen (nothing farther can show).
  bool CoversScreen() const;

 private:
  struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
  };
  struct Occluder {
    Rect rect;
    float depth = 0.0f;  // the farthest depth of its face
  };

  struct Polygon;  // points on screen with their depth
  // The face of `box` on `plane` across `axis`, cut at the camera's plane, on screen.
  Polygon Face(const Bounds& box, int axis, float plane) const;
  // Whether `rect` lies within the union of the occluders nearer than `depth`, from the
  // `first` on (each occluder is taken out of what is left of the rectangle in turn).
  bool Covered(const Rect& rect, float depth, std::size_t first) const;

  glm::mat4 _viewProj{1.0f};
  glm::vec3 _eye{0.0f};
  std::vector<Occluder> _occluders;
  mutable int _budget = 0;  // pieces the current question may still follow
};

}  // namespace Engine
