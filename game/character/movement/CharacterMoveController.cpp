#include "game/character/movement/CharacterMoveController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/character/movement/PushOffAnimation.h"
#include "game/foundation/Bounds.h"
#include "game/foundation/TransformExtension.h"
#include "game/presentation/AudioController.h"

namespace Gameplay::Character {

namespace {
// 0 when the range is empty, else where `value` lies from `a` to `b`, limited to 0..1.
float InverseLerp(float a, float b, float value) {
  // Equal ends would divide by zero below.
  if (a == b) return 0.0f;
  return Extensions::Clamp01((value - a) / (b - a));
}
}  // namespace

void CharacterMoveController::Initialize() { _transform = &GetNode(); }

// Until the character controller initializes it, the node moved is already the right one:
// a call that comes early moves the root instead of failing.
void CharacterMoveController::Awake() {
  if (!_transform) _transform = &GetNode();
}

void CharacterMoveController::OnDestroy() { KillRunningPushOffs(); }

void CharacterMoveController::MoveDown(float frameSpeed) {
  Engine::Node& node = Moved();
  const float y = node.Position().y - frameSpeed;
  Extensions::TransformExtension::SetY(node, y);
  // With a range from 0 to 40, y = 30 gives 0.75 from the bottom and reports 0.25 descended. An
  // empty range reports 1.
  if (OnMoveDown.HasHandlers())
    OnMoveDown.Raise(y, 1.0f - InverseLerp(_buildingHeightBounds.min.y, _buildingHeightBounds.max.y, y));
}

bool CharacterMoveController::ReachedBottom() const {
  return _buildingHeightBounds.min.y < _buildingHeightBounds.max.y &&
         Moved().Position().y <= _buildingHeightBounds.min.y;
}

void CharacterMoveController::MoveWidth(float targetX, float speed) {
  Engine::Node& node = Moved();
  const float step = Engine::Time::Delta() * std::max(speed, 0.0f);
  const float x = node.Position().x;
  const float distance = targetX - x;
  // The last step snaps to the target, so x neither overshoots nor jitters around it. With a step
  // of 0.1, a distance of -0.3 moves x by -0.1, and a distance of 0.05 lands on the target.
  const float next = std::abs(distance) <= step ? targetX : x + std::copysign(step, distance);
  Extensions::TransformExtension::SetX(node, next);
}

void CharacterMoveController::StartPushOff(const PushOffAnimation& animation) {
  _pushOffOver = false;
  _pushOffSequence = animation.Play(Moved());

  RunningPushOff* slot = nullptr;
  RunningPushOff* oldest = &_running[0];
  for (RunningPushOff& running : _running) {
    // LoseState kills the latest sequence through its handle without clearing the slot, so a slot
    // with an inactive sequence counts as free too.
    if (running.id == 0 || !running.sequence.IsActive()) {
      slot = &running;
      break;
    }
    // Ids only count up, so the lowest one marks the push-off started first.
    if (running.id < oldest->id) oldest = &running;
  }
  if (!slot) {
    oldest->sequence.Kill();
    slot = oldest;
  }
  const std::uint32_t id = _nextPushOffId++;
  slot->sequence = _pushOffSequence;
  slot->id = id;
  // The completion captures the id, not the slot, because the slot may hold a newer push-off by
  // then.
  _pushOffSequence.OnComplete([this, id] { CompletePushOff(id); });
}

void CharacterMoveController::CompletePushOff(std::uint32_t id) {
  for (RunningPushOff& running : _running)
    if (running.id == id) running = RunningPushOff{};
  // A level holds a push-off every second or so: each is a light tick, and the strong
  // pulses stay for the moments (kick, pick, crash, capture, win).
  if (auto* audio = Controllers::AudioController::Instance())
    audio->TapticImpact(Engine::Services::ImpactStyle::Light);
  // An older push-off ending under a newer one does not mean the robber is back.
  if (RunningPushOffCount() == 0) _pushOffOver = true;
  if (OnPushOver.HasHandlers()) OnPushOver.Raise();
}

int CharacterMoveController::RunningPushOffCount() const {
  int count = 0;
  for (const RunningPushOff& running : _running)
    if (running.id != 0 && running.sequence.IsActive()) ++count;
  return count;
}

void CharacterMoveController::KillRunningPushOffs() {
  // Killed separately because SetPushOffSequence can store a sequence that has no slot.
  _pushOffSequence.Kill();
  for (RunningPushOff& running : _running) {
    running.sequence.Kill();
    running = RunningPushOff{};
  }
}

Engine::Tween CharacterMoveController::Snap(const glm::vec3& position, float speed) {
  KillRunningPushOffs();
  // Killed push-offs skip CompletePushOff, so the flag has to be set here.
  _pushOffOver = true;
  Engine::Node& node = Moved();
  return Engine::Tweens::Move(node, position, speed).SetSpeedBased();
}

void CharacterMoveController::StopPushOff() { KillRunningPushOffs(); }

void CharacterMoveController::Reset(const Others::Vector3Bounds& buildingHeightBounds) {
  _buildingHeightBounds = buildingHeightBounds;
  Engine::Node& node = Moved();
  node.SetPosition(buildingHeightBounds.max);
  node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace Gameplay::Character
