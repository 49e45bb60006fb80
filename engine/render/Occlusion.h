#pragma once
// Which objects of a frame are hidden behind the big solid boxes in front of them, so they
// are not drawn at all. A GPU rejects hidden pixels by depth, but only after it rasterised
// them: behind the building's walls stand towers and a skyline that cover the screen several
// times over, and the sky's full-screen triangle is rasterised even where nothing shows it.
//
// Occluders are world-aligned solid boxes (MeshRenderer::occluder). Each stands on screen for
// a few rectangles (bands of its outline) it is sure to cover, each at the deepest its faces
// toward the camera reach there, and for those of its widest face at that face's own depth
// (a facade's skin is nearer than the wall it stands flush against only by its front). An object is hidden
// when the rectangle of its bounds on screen (the part within the screen) lies inside the union of the
// rectangles nearer than its nearest point. Conservative: in doubt (an object crossing the camera's plane,
// leftovers too many to follow) nothing is hidden. Coordinates are normalised device ones.
//
// The same rectangles also say where the screen may show past them (Uncovered): the sky is
// drawn only there, since rasterising it under the building costs as much as showing it.
#include <cstddef>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/render/Bounds.h"

namespace Engine {

class Occlusion {
 public:
  // A rectangle of the screen, normalised device units.
  struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
  };
  static constexpr Rect kScreen{glm::vec2(-1.0f), glm::vec2(1.0f)};

  // Starts a frame seen through `viewProj` from `eye`; forgets the last frame's occluders.
  void Begin(const glm::mat4& viewProj, const glm::vec3& eye);
  // A solid box, axis-aligned in the world.
  void AddOccluder(const Bounds& box);
  // Rectangles the occluders stand for this frame.
  std::size_t OccluderCount() const { return _occluders.size(); }

  // Whether everything within `bounds` (world space) lies behind occluders.
  bool Hides(const Bounds& bounds) const;
  // The parts of the world-aligned box `box` that may show on screen: boxes within it that
  // together hold every point of it no nearer occluder covers, one for each piece of the
  // screen it may show in (one around them all past kMaxParts). A large background box
  // mostly behind the building (the skyline, a neighbour tower), or a wall behind a facade
  // seen only through its windows, is then rasterised only around what shows: the rest of
  // it would be rejected by depth, after it was paid for. `parts` (replaced) stays empty
  // when that saves less than `minShare` of the screen, or in doubt: the box is drawn whole.
  void VisibleParts(const Bounds& box, float minShare, std::vector<Bounds>& parts) const;
  static constexpr std::size_t kMaxParts = 12;
  // The parts of `within` that the occluders nearer than `depth` (normalised device depth;
  // above 1 for all of them) leave showing, as disjoint rectangles in `out` (replaced), in
  // rows from the bottom: all of `within` without occluders, none when they cover it. Their
  // union holds every point that may show.
  void Uncovered(const Rect& within, float depth, std::vector<Rect>& out) const;

 private:
  struct Occluder {
    Rect rect;
    float depth = 0.0f;  // the deepest its box's faces reach within the rectangle's band
  };

  struct Polygon;  // points on screen with their depth
  // The face of `box` on `plane` across `axis`, cut at the camera's plane, on screen.
  Polygon Face(const Bounds& box, int axis, float plane) const;
  // The rectangle around `box` on screen (not clipped to it), with the normalised device
  // depths of its nearest and farthest corner. False when it reaches behind the camera.
  bool ScreenRect(const Bounds& box, Rect& rect, float& nearest, float& farthest) const;
  // The box around what of `box`'s faces toward the camera projects into `piece` (screen);
  // false when nothing does.
  bool OnFacesToward(const Bounds& box, const Rect& piece, Bounds& part) const;
  void SortByDepth() const;
  // Rectangles inside `outline` (convex, on screen), each at the deepest `faces` reach there.
  void AddBands(Polygon outline, std::span<const Polygon> faces);
  // Whether `rect` lies within the union of the occluders nearer than `depth`, from the
  // `first` on (each occluder is taken out of what is left of the rectangle in turn).
  bool Covered(const Rect& rect, float depth, std::size_t first) const;

  glm::mat4 _viewProj{1.0f};
  glm::mat4 _inverseViewProj{1.0f};
  glm::vec3 _eye{0.0f};
  // Nearest first once a question is asked (each question then stops at the first occluder
  // not nearer than what it asks about).
  mutable std::vector<Occluder> _occluders;
  mutable bool _sorted = true;
  mutable int _budget = 0;  // pieces the current question may still follow
  // Uncovered's scratch, kept so that steady frames allocate nothing.
  mutable std::vector<Rect> _cut;           // occluders in play, clipped to the question
  mutable std::vector<Rect> _active;        // those spanning the current row
  mutable std::vector<float> _edges;        // their heights, sorted
  mutable std::vector<glm::vec2> _spans;    // what they cover of one row, left to right
  mutable std::vector<std::size_t> _above;  // rectangles of the last row, open upward
  mutable std::vector<std::size_t> _row;
  mutable std::vector<Rect> _pieces;  // VisibleParts'
};

}  // namespace Engine
