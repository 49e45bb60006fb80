/*
 * Converts between world space and screen pixels for a perspective camera and keeps the list from
 * which the main camera is chosen. Enabling adds the camera to that list and to its scene's
 * renderer, and disabling undoes both. The point conversions work directly from the node's axes,
 * field of view and pixel size, and screen rays are built from two such conversions.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
// Enabled cameras in the order they were enabled.
std::vector<Camera*>& EnabledCameras() {
  // One list serves the whole process, so Main() can pick a camera from any scene.
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

void Camera::OnEnable() {
  EnabledCameras().push_back(this);
  GetScene().GetOrAddSystem<Renderer>().Register(*this);
}

void Camera::OnDisable() {
  GetScene().GetOrAddSystem<Renderer>().Unregister(*this);
  auto& cameras = EnabledCameras();
  cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Camera* Camera::Main() {
  const auto& cameras = EnabledCameras();
  for (Camera* camera : cameras)
    if (camera->GetNode().CompareTag("MainCamera")) return camera;
  return cameras.empty() ? nullptr : cameras.front();
}

// At least one pixel per side, because Aspect() and ScreenToWorldPoint() divide by these values.
void Camera::SetPixelSize(glm::ivec2 size) { _pixelSize = glm::max(size, glm::ivec2(1)); }

float Camera::Aspect() const { return static_cast<float>(_pixelSize.x) / static_cast<float>(_pixelSize.y); }

glm::mat4 Camera::ViewMatrix() const {
  const Node& node = GetNode();
  const glm::vec3 eye = node.Position();
  return glm::lookAtLH(eye, eye + node.Forward(), node.Up());
}

glm::mat4 Camera::ProjectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const Node& node = GetNode();
  const glm::vec3 local = world - node.Position();
  // View-space coordinates straight from the camera's axes: no matrix inverse per call.
  const float vx = glm::dot(local, node.Right());
  const float vy = glm::dot(local, node.Up());
  const float vz = glm::dot(local, node.Forward());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point in the camera's plane has no projection; keep the sign and avoid dividing by 0
  // (points behind come out mirrored, as a projection does).
  const float depth = std::fabs(vz) < 1e-6f ? (vz < 0.0f ? -1e-6f : 1e-6f) : vz;
  // Dividing by depth and half-angle tangent maps the view edges to -1 and 1. At the default
  // 540x960, a point straight ahead gives 0 on both axes and lands on pixel (270, 480).
  const float ndcX = vx / (depth * tanHalf * Aspect());
  const float ndcY = vy / (depth * tanHalf);
  return {(ndcX + 1.0f) * 0.5f * _pixelSize.x, (ndcY + 1.0f) * 0.5f * _pixelSize.y, vz};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const Node& node = GetNode();
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Inverse of the mapping in WorldToScreenPoint: x = 405 on a 540-wide target gives 0.5, halfway
  // from the centre to the right edge.
  const float ndcX = screen.x / _pixelSize.x * 2.0f - 1.0f;
  const float ndcY = screen.y / _pixelSize.y * 2.0f - 1.0f;
  const float z = screen.z;
  return node.Position() + node.Right() * (ndcX * tanHalf * Aspect() * z) + node.Up() * (ndcY * tanHalf * z) +
         node.Forward() * z;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const glm::vec3 nearPoint = ScreenToWorldPoint({screen, nearClip});
  // Any second depth on the same pixel gives the direction; one unit further keeps the two points
  // apart even when nearClip is 0.
  const glm::vec3 farPoint = ScreenToWorldPoint({screen, nearClip + 1.0f});
  return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

}  // namespace Engine
