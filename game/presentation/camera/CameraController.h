#pragma once
// The camera rig's entry point, on the camera node next to its CameraFollow. It fits the
// camera to the screen (position and stop height from the aspect profiles) when its node is
// created and again in the container's initialize pass, and fits it again whenever the
// screen's size changes (the scene is built before the window is known to the renderer, a
// window may be resized, a phone turned): then only x, z and the stop height move, the
// height the camera has reached stays. The environment controller then
// drives it: LateTick every late tick of the game state, MoveDown at level completion, Reset
// at the menu reset.
//
// Shake (a kick's jolt) moves the picture, not the rig: its offset is taken off before the
// follow steps and put back after, so the follow never sees it, and it dies away by itself
// in every state (LateUpdate). Its wobble is a fixed pair of sines, not random, so a shake
// leaves the game's random sequence and a replay as they were.
//
// Authored: "fitter" ("settings/camera", required).
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Packages::Cam::Scripts {

class CameraFollow;
namespace Fit {
class CameraPerspectiveFitter;
}

class CameraController : public Engine::Component {
 public:
  // Seconds of the glide to the stop height at level completion.
  static constexpr float kMoveDownDuration = 1.0f;

  // Fits the camera and hands the stop height to the follow. Running it again gives the same
  // result.
  void Initialize();
  void LateTick();
  // Glides the camera's world y to the stop height (x and z stay), replacing a glide still
  // running.
  void MoveDown();
  // Back to the resting height above the target; stops a glide still running and any shake.
  void Reset();
  // Jolts the camera by up to `amplitude` world units sideways and up, dying away over
  // `duration` seconds; a new shake replaces one still running.
  void Shake(float amplitude, float duration);
  // The offset the shake adds to the camera now (zero at rest).
  glm::vec3 ShakeOffset() const { return _shakeOffset; }

  // Screen pixels the camera renders to: its own Camera's target, else the main camera's,
  // else the portrait default.
  glm::vec2 ScreenSize() const;
  CameraFollow* Follow() const { return _follow; }
  const Fit::CameraPerspectiveFitter* Fitter() const { return _fitter.get(); }
  void SetFitter(std::shared_ptr<const Fit::CameraPerspectiveFitter> fitter) { _fitter = std::move(fitter); }

  void Awake() override;
  void LateUpdate() override;
  void ReadFields(Engine::Assets::FieldReader& fields);

 private:
  std::shared_ptr<const Fit::CameraPerspectiveFitter> _fitter;
  CameraFollow* _follow = nullptr;  // on the same node: lives as long as this component
  glm::vec2 _fittedFor{0.0f};       // the screen of the last fit
  void StopShake();
  void SetShakeOffset(const glm::vec3& offset);

  Engine::Tween _moveDown;
  glm::vec3 _shakeOffset{0.0f};
  float _shakeAmplitude = 0.0f;
  float _shakeDuration = 0.0f;
  float _shakeTime = 0.0f;  // seconds into the shake
};

}  // namespace Packages::Cam::Scripts
