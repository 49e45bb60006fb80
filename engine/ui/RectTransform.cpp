/*
 * Places a UI node relative to anchors in its parent's rectangle. The node's local position is the
 * anchor offset plus the anchored position, and _appliedOffset remembers the offset already
 * included. Layout can then move a node when its parent changes size without storing the anchored
 * position separately.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace Engine {

// Relative to the parent's pivot: in a 540 x 960 parent with a centred pivot, both anchors at (1,
// 1) give (270, 480).
glm::vec2 RectTransform::AnchorOffset(glm::vec2 parentSize, glm::vec2 parentPivot) const {
  const glm::vec2 anchorPoint = anchorMin + (anchorMax - anchorMin) * pivot;
  return parentSize * (anchorPoint - parentPivot);
}

glm::vec2 RectTransform::AnchoredPosition() const {
  const glm::vec3& local = GetNode().LocalPosition();
  return glm::vec2(local.x, local.y) - _appliedOffset;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
  _appliedOffset = AnchorOffset(ParentSize(), ParentPivot());
  _layoutParent = GetNode().Parent();
  const glm::vec3& local = GetNode().LocalPosition();
  GetNode().SetLocalPosition({_appliedOffset.x + position.x, _appliedOffset.y + position.y, local.z});
}

void RectTransform::Stretch() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  sizeDelta = glm::vec2(0.0f);
  // Must come last, since the offset is computed from the anchors just set.
  SetAnchoredPosition(glm::vec2(0.0f));
}

glm::vec2 RectTransform::ParentSize() const {
  const Node* parent = GetNode().Parent();
  if (!parent) return glm::vec2(0.0f);
  // The canvas is asked first, so its reference-pixel size wins over a RectTransform on the same
  // node.
  if (const auto* canvas = parent->Get<Canvas>()) return canvas->Size();
  if (const auto* rect = parent->Get<RectTransform>()) return rect->Size();
  return glm::vec2(0.0f);
}

glm::vec2 RectTransform::ParentPivot() const {
  const Node* parent = GetNode().Parent();
  if (!parent) return glm::vec2(0.0f);
  if (parent->Get<Canvas>()) return Canvas::kPivot;
  if (const auto* rect = parent->Get<RectTransform>()) return rect->pivot;
  return glm::vec2(0.0f);
}

// The node's origin sits at the pivot: size 200 x 100 with pivot (0, 0.5) spans (0, -50) to (200,
// 50).
UiRect RectTransform::LocalRect() const {
  const glm::vec2 size = Size();
  return {-size * pivot, size * (glm::vec2(1.0f) - pivot)};
}

void RectTransform::ScreenCorners(glm::vec2 (&corners)[4]) const {
  const UiRect r = LocalRect();
  const glm::vec2 local[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  const Node& node = GetNode();
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 p = node.TransformPoint({local[i].x, local[i].y, 0.0f});
    corners[i] = {p.x, p.y};
  }
}

// Relies on the canvas transform making world units equal screen pixels.
bool RectTransform::ContainsScreenPoint(glm::vec2 pixel) const {
  const glm::vec3 local = GetNode().InverseTransformPoint({pixel.x, pixel.y, 0.0f});
  return LocalRect().Contains({local.x, local.y});
}

void RectTransform::ApplyLayout(glm::vec2 parentSize, glm::vec2 parentPivot) {
  const glm::vec2 offset = AnchorOffset(parentSize, parentPivot);
  Node* parent = GetNode().Parent();
  if (_layoutParent && _layoutParent != parent) {
    // Moved to another parent since the last layout: SetParent already chose the local
    // position (world pose kept, or local kept); the anchored position follows from it.
    _layoutParent = parent;
    _appliedOffset = offset;
    return;
  }
  _layoutParent = parent;
  if (offset == _appliedOffset) return;
  const glm::vec3& local = GetNode().LocalPosition();
  // Only the change is added, which preserves offsets made by moving the node directly: if the
  // anchor offset grows from 270 to 300, x moves by 30 and AnchoredPosition stays the same.
  const glm::vec2 shift = offset - _appliedOffset;
  _appliedOffset = offset;
  GetNode().SetLocalPosition({local.x + shift.x, local.y + shift.y, local.z});
}

}  // namespace Engine
