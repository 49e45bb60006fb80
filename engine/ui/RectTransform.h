#pragma once
// The screen rectangle of a UI node, laid out against its parent's rectangle.
//
// Units are reference pixels (the canvas's reference resolution); the canvas scales them to
// screen pixels. The node's world position is the pivot in screen pixels from the
// bottom-left, so game code can place a node where Camera::WorldToScreenPoint says.
//
//   size             = parent size * (anchorMax - anchorMin) + sizeDelta
//   pivot position   = the point at `pivot` inside the anchor box, + anchoredPosition
//
// The node's local position is the one truth: anchoredPosition is read from it and writes
// to it, so tweens of local position and SetPosition from game code mean what they say.
// When the parent's size changes (a new screen size), layout moves the node so that its
// anchoredPosition stays.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine {

class Canvas;
class Node;
namespace Assets {
class FieldReader;
}

// An axis-aligned rectangle in some space.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
 public:
  // Fractions (0..1) of the parent's rectangle; equal min and max pin a point.
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  // Fraction of this rectangle that sits at the anchored point (and that rotates / scales).
  glm::vec2 pivot{0.5f};
  // Reference pixels added to the anchor box's size.
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // Reference pixels from the anchor point (see the header comment).
  glm::vec2 AnchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 position);
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Anchors spanning the whole parent, no size or offset of its own.
  void Stretch();

  // Size in reference pixels (computed from the parents now, not at the last layout).
  glm::vec2 Size() const { return SizeIn(ParentSize()); }
  glm::vec2 SizeIn(glm::vec2 parentSize) const { return parentSize * (anchorMax - anchorMin) + sizeDelta; }
  // The rectangle in the node's local space (the pivot at the origin).
  UiRect LocalRect() const;
  // Corners in screen pixels, counter-clockwise from the bottom-left (after rotation and
  // scale of the node and its parents).
  void ScreenCorners(glm::vec2 (&corners)[4]) const;
  // Whether a screen pixel lies inside the rectangle.
  bool ContainsScreenPoint(glm::vec2 pixel) const;

  // Size and pivot of the parent rectangle (the canvas, a parent RectTransform, or zero).
  glm::vec2 ParentSize() const;
  glm::vec2 ParentPivot() const;

  // Layout step (UiSystem): moves the node if its anchor point moved inside the parent.
  void ApplyLayout(glm::vec2 parentSize, glm::vec2 parentPivot);

  void ReadFields(Assets::FieldReader& fields);

 private:
  glm::vec2 AnchorOffset(glm::vec2 parentSize, glm::vec2 parentPivot) const;
  // The parent's canvas or rectangle (at most one is set), looked up again only when the
  // node has another parent or its parent has gained components: sizes are asked up the
  // whole chain many times a frame, and a search of the parent's components each time was
  // a large part of the UI's cost.
  void FindParentLayout() const;

  mutable detail::LifeTable::Id _cachedParent;  // an id, not a pointer: a node's address is reused
  mutable std::size_t _cachedParentComponents = 0;
  mutable const Canvas* _parentCanvas = nullptr;
  mutable const RectTransform* _parentRect = nullptr;

  // The anchor point's offset from the parent's pivot when the local position was last
  // written: local position = _appliedOffset + anchoredPosition.
  glm::vec2 _appliedOffset{0.0f};
  // The parent _appliedOffset belongs to; null until the first layout (or an anchored
  // position write), whose offset is then applied as a move.
  Node* _layoutParent = nullptr;
};

}  // namespace Engine
