/*
 * Fits the canvas node to the screen. The pixel size comes from the scene's UiSystem, or from
 * referenceResolution while there is none, and the shorter sides give one uniform scale. OnEnable
 * registers first, adding the system if needed, so ApplyScreen already reads the system's size.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

glm::vec2 Canvas::ScreenSize() const {
  if (const auto* system = GetScene().FindSystem<UiSystem>()) return system->ScreenSize();
  return referenceResolution;
}

// A 720 x 1600 screen with the default reference gives 720 / 540 = 1.333, so Size is 540 x 1200.
// The fallback of 1 keeps Size from dividing by zero.
float Canvas::ScaleFactor() const {
  const glm::vec2 screen = ScreenSize();
  const float reference = std::min(referenceResolution.x, referenceResolution.y);
  const float shorter = std::min(screen.x, screen.y);
  return reference > 0.0f && shorter > 0.0f ? shorter / reference : 1.0f;
}

glm::vec2 Canvas::Size() const { return ScreenSize() / ScaleFactor(); }

void Canvas::ApplyScreen() {
  Node& node = GetNode();
  const float scale = ScaleFactor();
  const glm::vec3 wanted(scale, scale, 1.0f);
  if (node.LocalScale() != wanted) node.SetLocalScale(wanted);
  const glm::vec2 centre = ScreenSize() * kPivot;
  const glm::vec3 position(centre.x, centre.y, 0.0f);
  if (node.Position() != position || node.Rotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
    node.SetPositionAndRotation(position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void Canvas::OnEnable() {
  GetScene().GetOrAddSystem<UiSystem>().Register(*this);
  ApplyScreen();
}

void Canvas::OnDisable() {
  if (auto* system = GetScene().FindSystem<UiSystem>()) system->Unregister(*this);
}

}  // namespace Engine
