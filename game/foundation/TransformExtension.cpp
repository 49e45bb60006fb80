/*
 * Changes a single axis of a node's position or scale by reading the whole vector, replacing one
 * component and writing it back. Three templates, for world position, local position and local
 * scale, do the work, and the public setters pick the axis by index: 0 is x, 1 is y, 2 is z.
 */
#include "game/foundation/TransformExtension.h"

#include "engine/core/Node.h"

namespace Extensions {

namespace {
// With the node at (1, 2, 3), axis 1 and value 5 give (1, 5, 3) in world space. Under a rotated
// parent this can alter several local components.
template <int Axis>
void SetWorld(Engine::Node& node, float value) {
  glm::vec3 p = node.Position();
  p[Axis] = value;
  node.SetPosition(p);
}
// Works in the parent's space, so the result moves along with the parent.
template <int Axis>
void SetLocal(Engine::Node& node, float value) {
  glm::vec3 p = node.LocalPosition();
  p[Axis] = value;
  node.SetLocalPosition(p);
}
template <int Axis>
void SetScale(Engine::Node& node, float value) {
  glm::vec3 s = node.LocalScale();
  s[Axis] = value;
  node.SetLocalScale(s);
}
}  // namespace

void TransformExtension::SetX(Engine::Node& node, float value) { SetWorld<0>(node, value); }
void TransformExtension::SetY(Engine::Node& node, float value) { SetWorld<1>(node, value); }
void TransformExtension::SetZ(Engine::Node& node, float value) { SetWorld<2>(node, value); }
void TransformExtension::SetLocalX(Engine::Node& node, float value) { SetLocal<0>(node, value); }
void TransformExtension::SetLocalY(Engine::Node& node, float value) { SetLocal<1>(node, value); }
void TransformExtension::SetLocalZ(Engine::Node& node, float value) { SetLocal<2>(node, value); }
void TransformExtension::SetLocalScaleX(Engine::Node& node, float value) { SetScale<0>(node, value); }
void TransformExtension::SetLocalScaleY(Engine::Node& node, float value) { SetScale<1>(node, value); }
void TransformExtension::SetLocalScaleZ(Engine::Node& node, float value) { SetScale<2>(node, value); }

}  // namespace Extensions
