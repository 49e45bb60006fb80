#include "game/presentation/camera/CameraController.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "game/presentation/camera/CameraFollow.h"
#include "game/presentation/camera/CameraPerspectiveFitter.h"

namespace Packages::Cam::Scripts {

void CameraController::ReadFields(Engine::Assets::FieldReader& fields) { fields.Require("fitter", _fitter); }

void CameraController::Awake() { Initialize(); }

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
  if (!_fitter || !_follow || ScreenSize() == _fittedFor) return;
  _fittedFor = ScreenSize();
  const Fit::CameraPerspectiveFitter::Placement placement = _fitter->For(_fittedFor);
  const glm::vec3 at = GetNode().Position();
  GetNode().SetPosition({placement.position.x, at.y, placement.position.z});
  _follow->stopY = placement.stopY;
}

glm::vec2 CameraController::ScreenSize() const {
  const Engine::Camera* camera = Get<Engine::Camera>();
  if (!camera) camera = Engine::Camera::Main();
  return glm::vec2(camera ? camera->PixelSize() : Engine::Camera::kDefaultPixelSize);
}

void CameraController::LateTick() {
  if (_follow) _follow->Follow();
}

void CameraController::MoveDown() {
  if (!_follow) return;
  _moveDown.Kill();
  _moveDown = Engine::Tweens::MoveY(GetNode(), _follow->stopY, kMoveDownDuration);
}

void CameraController::Reset() {
  // A glide still running would drag the camera away from the menu's view again.
  _moveDown.Kill();
  if (_follow) _follow->Reset();
}

}  // namespace Packages::Cam::Scripts
