/*
 * Turns a screen size into a camera position and stop height by mixing two authored profiles. One
 * blend factor drives both values, so they always belong to the same point between the profiles;
 * Use applies the position itself but leaves the stop height to its caller.
 */
#include "game/presentation/camera/CameraPerspectiveFitter.h"

#include "engine/assets/FieldReader.h"
#include "game/foundation/Bounds.h"
#include "game/presentation/camera/CameraController.h"

namespace Packages::Cam::Scripts::Fit {

void CameraPerspectiveFitter::SizeInfo::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("ratio", ratio);
  // The blend divides by ratios and screens are never flat: a ratio of 0 or less is a typo.
  if (!(ratio > 0.0f)) fields.Fail("ratio", "expected a screen height / width above 0");
  fields.Require("stopY", stopY);
  fields.Require("position", position);
}

void CameraPerspectiveFitter::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("tall", tall);
  fields.Require("wide", wide);
}

float CameraPerspectiveFitter::BlendFor(glm::vec2 screenPixels) const {
  if (wide.ratio == tall.ratio) return 0.0f;
  const float ratio = screenPixels.y / screenPixels.x;
  // With ratios 1.5 (wide) and 2.0 (tall), a 1080 x 1890 screen has ratio 1.75 and blends at 0.5:
  // stop heights 2 and 3 give 2.5.
  return Extensions::Clamp01((ratio - wide.ratio) / (tall.ratio - wide.ratio));
}

CameraPerspectiveFitter::Placement CameraPerspectiveFitter::For(glm::vec2 screenPixels) const {
  const float t = BlendFor(screenPixels);
  return {wide.position + (tall.position - wide.position) * t, wide.stopY + (tall.stopY - wide.stopY) * t};
}

float CameraPerspectiveFitter::Use(CameraController& camera) const {
  const Placement placement = For(camera.ScreenSize());
  camera.GetNode().SetPosition(placement.position);
  return placement.stopY;
}

}  // namespace Packages::Cam::Scripts::Fit
