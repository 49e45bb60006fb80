/*
 * Places a UI rectangle inside its parent's and maps it to and from screen pixels. A node's local
 * position is the anchor offset last applied plus the anchored position, so a new offset either
 * moves the node or, after a change of parent, changes the anchored position. Sizes are worked out
 * on request, climbing from parent to parent until a canvas or a node without a layout parent ends
 * the chain.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace Engine {

// With both anchors at 1, a 200 by 100 parent and a parent pivot of 0.5, the offset is (100, 50).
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
  // Comes last because the anchor offset is computed from the anchors set above.
  SetAnchoredPosition(glm::vec2(0.0f));
}

void RectTransform::FindParentLayout() const {
  const Node* parent = GetNode().Parent();
  const detail::LifeTable::Id id = parent ? parent->LifeId() : detail::LifeTable::Id{};
  const std::size_t components = parent ? parent->ComponentCount() : 0;
  if (id == _cachedParent && components == _cachedParentComponents) return;
  _cachedParent = id;
  _cachedParentComponents = components;
  // A canvas wins over a RectTransform on the same parent.
  _parentCanvas = parent ? parent->Get<Canvas>() : nullptr;
  _parentRect = parent && !_parentCanvas ? parent->Get<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::ParentSize() const {
  FindParentLayout();
  if (_parentCanvas) return _parentCanvas->Size();
  if (_parentRect) return _parentRect->Size();
  return glm::vec2(0.0f);
}

glm::vec2 RectTransform::ParentPivot() const {
  FindParentLayout();
  if (_parentCanvas) return Canvas::kPivot;
  if (_parentRect) return _parentRect->pivot;
  return glm::vec2(0.0f);
}

UiRect RectTransform::LocalRect() const {
  const glm::vec2 size = Size();
  // A 200 by 100 size with pivot (0.5, 0) spans (-100, 0) to (100, 100).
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

bool RectTransform::ContainsScreenPoint(glm::vec2 pixel) const {
  // Testing in local space lets one upright rectangle serve rotated and scaled nodes too; its
  // edges count as inside.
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
  // When a right-anchored node's offset grows from 400 to 500, a local x of 380 becomes 480 and
  // the anchored x stays -20.
  const glm::vec2 shift = offset - _appliedOffset;
  _appliedOffset = offset;
  GetNode().SetLocalPosition({local.x + shift.x, local.y + shift.y, local.z});
}

}  // namespace Engine
