/*
 * Places the camera for its screen, then lets the follow, the closing glide and the shake move the
 * same node. The shake's share of the position is kept in _shakeOffset, so it can be taken out
 * exactly before another step reads or sets the height.
 */
#include "game/presentation/camera/CameraController.h"

#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "game/presentation/camera/CameraFollow.h"
#include "game/presentation/camera/CameraPerspectiveFitter.h"

namespace Packages::Cam::Scripts {

void CameraController::ReadFields(Engine::Assets::FieldReader& fields) { fields.Require("fitter", _fitter); }

void CameraController::Awake() { Initialize(); }

// Without a fitter _follow stays null, which turns LateTick, MoveDown and refitting into no-ops; a
// shake still works.
void CameraController::Initialize() {
  if (!_fitter) {
    Engine::Log::Error("CameraController on \"" + GetNode().Name() +
                       "\": no fitter; the camera stays as placed");
    return;
  }
  _fittedFor = ScreenSize();
  const float stop = _fitter->Use(*this);
  _follow = Get<CameraFollow>();
  if (!_follow) {
    Engine::Log::Error("CameraController on \"" + GetNode().Name() + "\": no CameraFollow on the node");
    return;
  }
  _follow->Initialize(stop);
}

void CameraController::LateUpdate() {
  if (_shakeDuration > 0.0f) {
    _shakeTime += Engine::Time::Delta();
    if (_shakeTime >= _shakeDuration) {
      StopShake();
    } else {
      // Squared below, so the jolt fades fast: halfway through, left is 0.5 and a quarter of the
      // amplitude remains.
      const float left = 1.0f - _shakeTime / _shakeDuration;
      // 13 and 17 Hz: fast enough to read as a jolt, apart enough not to beat into a sway.
      constexpr float kTwoPi = 6.2831853f;
      const glm::vec3 wobble(std::sin(_shakeTime * 13.0f * kTwoPi),
                             std::sin(_shakeTime * 17.0f * kTwoPi + 1.3f), 0.0f);
      SetShakeOffset(wobble * (_shakeAmplitude * left * left));
    }
  }
  if (!_fitter || !_follow || ScreenSize() == _fittedFor) return;
  _fittedFor = ScreenSize();
  const Fit::CameraPerspectiveFitter::Placement placement = _fitter->For(_fittedFor);
  const glm::vec3 at = GetNode().Position();
  // The new x and z must include the current shake, because SetShakeOffset will subtract it later;
  // at.y already contains it.
  GetNode().SetPosition({placement.position.x + _shakeOffset.x, at.y, placement.position.z + _shakeOffset.z});
  _follow->stopY = placement.stopY;
}

glm::vec2 CameraController::ScreenSize() const {
  const Engine::Camera* camera = Get<Engine::Camera>();
  if (!camera) camera = Engine::Camera::Main();
  return glm::vec2(camera ? camera->PixelSize() : Engine::Camera::kDefaultPixelSize);
}

void CameraController::LateTick() {
  if (!_follow) return;
  const glm::vec3 shake = _shakeOffset;
  SetShakeOffset(glm::vec3(0.0f));
  _follow->Follow();
  SetShakeOffset(shake);
}

void CameraController::Shake(float amplitude, float duration) {
  // Written as negated tests so that NaN is refused along with zero and negative values.
  if (!(duration > 0.0f) || !(amplitude > 0.0f)) return;
  _shakeAmplitude = amplitude;
  _shakeDuration = duration;
  _shakeTime = 0.0f;
}

void CameraController::StopShake() {
  _shakeDuration = 0.0f;
  SetShakeOffset(glm::vec3(0.0f));
}

void CameraController::SetShakeOffset(const glm::vec3& offset) {
  if (offset == _shakeOffset) return;
  // Only the difference between old and new offset is applied, so movement made by others in
  // between survives.
  GetNode().SetPosition(GetNode().Position() - _shakeOffset + offset);
  _shakeOffset = offset;
}

void CameraController::MoveDown() {
  if (!_follow) return;
  StopShake();  // the glide starts from where the rig is, not from a jolted picture
  _moveDown.Kill();
  _moveDown = Engine::Tweens::MoveY(GetNode(), _follow->stopY, kMoveDownDuration);
}

void CameraController::Reset() {
  // A glide still running would drag the camera away from the menu's view again.
  _moveDown.Kill();
  // Must come before the follow's reset: that sets the height outright, and taking the offset off
  // afterwards would leave the camera wrong by that amount.
  StopShake();
  if (_follow) _follow->Reset();
}

}  // namespace Packages::Cam::Scripts
