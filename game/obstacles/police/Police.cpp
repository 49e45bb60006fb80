#include "game/obstacles/police/Police.h"

#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/animation/AnimationController.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/foundation/Tag.h"
#include "game/obstacles/police/PoliceAnimationHash.h"

namespace Gameplay::Obstacles {

namespace {

// A reference written as the officer's root ("@", "@:Type"): the root is the pooled object,
// which the officer must never switch off or move on its own.
bool NamesRoot(const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text == "@" || text.starts_with("@:");
}

void FailOnRoot(Engine::Assets::FieldReader& fields, std::string_view key) {
  const auto found = fields.Json().find(key);
  if (found == fields.Json().end()) return;
  if (NamesRoot(*found)) fields.Fail(key, "expected a node below the officer's root, found the root itself");
  if (found->is_array())
    for (std::size_t i = 0; i < found->size(); ++i)
      if (NamesRoot((*found)[i]))
        fields.Fail(Engine::Assets::JsonPath(Engine::Assets::JsonPath(fields.Path(), key), i),
                    "expected a node below the officer's root, found the root itself");
}

void SetActive(Engine::Node* node, bool active) {
  if (node) node->SetActive(active);
}

}  // namespace

void Police::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("knockBackDistance", _knockBackDistance);
  if (!(_knockBackDistance >= 0.0f))
    fields.Fail("knockBackDistance", "expected a distance of 0 or more (world units)");
  fields.Read("knockBackDuration", _knockBackDuration);
  if (!(_knockBackDuration > 0.0f)) fields.Fail("knockBackDuration", "expected seconds, more than 0");
  fields.Read("knockBackSpin", _knockBackSpin);
  fields.Require("lightRange", _lightRange);
  for (std::string_view key :
       {"rightFlashlight", "leftFlashlight", "projector", "comeTrigger", "appearances", "rigidbody"})
    FailOnRoot(fields, key);
  fields.Require("rightFlashlight", _rightFlashlight);
  fields.Require("leftFlashlight", _leftFlashlight);
  fields.Require("projector", _projector);
  fields.Require("dialoguePoint", _dialoguePoint);
  fields.Require("comeTrigger", _comeTrigger);
  fields.Require("appearances", _appearances);
  fields.Require("rigidbody", _rigidbody);
}

void Police::Awake() {
  _animation = GetInChildren<Animations::AnimationController>(true);
  if (!_animation)
    Engine::Log::Error("Police \"" + GetNode().Name() +
                       "\": no AnimationController on the officer or below it");
  if (_rigidbody) {
    _innerTransform = &_rigidbody->GetNode();
    _defaultLocalPosition = _innerTransform->LocalPosition();
    _defaultLocalRotation = _innerTransform->LocalRotation();
  } else {
    Engine::Log::Error("Police \"" + GetNode().Name() +
                       "\": no inner rigidbody; a kick will not knock him back");
  }
  Reset();
}

void Police::OnEnable() {
  DrawAppearance();
  if (_comeTrigger) {
    glm::vec3 position = _comeTrigger->Position();
    position.x = 0.0f;
    _comeTrigger->SetPosition(position);
  }
}

void Police::DrawAppearance() {
  // One look on, every other off, whatever the list's length (two looks: each half the time).
  const int count = static_cast<int>(_appearances.size());
  if (count == 0) return;
  const int drawn = Engine::Random::Global().Range(0, count);
  for (int i = 0; i < count; ++i)
    if (i != drawn) SetActive(_appearances[i], false);
  SetActive(_appearances[drawn], true);
}

void Police::OnTriggerEnter(Engine::Collider& other) {
  const Engine::Rigidbody* body = other.AttachedRigidbody();
  if (!body || !body->GetNode().CompareTag(Constants::Tag::Player)) return;
  if (_isActive) {
    if (_animation) _animation->SetTrigger(PoliceAnimationHash::Freeze, false);
  } else {
    Activate();
  }
}

void Police::Activate() {
  _isActive = true;
  SetActive(_comeTrigger, false);
  if (direction == 1) {
    if (_animation) _animation->SetTrigger(PoliceAnimationHash::Left, false);
    SetActive(_rightFlashlight, true);
  } else {
    if (_animation) _animation->SetTrigger(PoliceAnimationHash::Right, false);
    SetActive(_leftFlashlight, true);
  }
  if (_projector) {
    const float distance = Engine::Random::Global().Range(_lightRange.min, _lightRange.max);
    glm::vec3 local = _projector->LocalPosition();
    local.x = distance * static_cast<float>(-direction);
    _projector->SetLocalPosition(local);
  }
  // Woken again after a kick while the old wait still runs: one wait, the newer lean-out's.
  StopRoutine(_comeWaiter);
  _comeWaiter = StartRoutine(ComeWaiter());
}

Engine::Routine Police::ComeWaiter() {
  co_await Engine::NextFrame{};  // the machine takes the lean-out trigger in this frame
  co_await Engine::Seconds{_animation ? _animation->Length() : 0.0f};
  _comeWaiter = {};
  SetActive(_projector, true);
}

bool Police::IsComing() const { return GetScene().Routines().IsRunning(_comeWaiter); }

void Police::PushBack(const glm::vec3& kick) {
  // The robber's states kick only active officers; a second kick of the same officer would
  // announce a punch that never happened.
  if (!_isActive) return;
  _isActive = false;
  if (OnPunched.HasHandlers()) OnPunched.Raise(GetNode().Position());
  LightsOff();
  // He straightens up from the lean-out as he reels.
  if (_animation) _animation->SetTrigger(Animations::CharacterAnimationController::ResetHash, true);
  if (!_innerTransform) return;
  StopRoutine(_knockBack);
  _knockBack = StartRoutine(KnockBackWaiter(kick));
}

// In the room's frame (the inner body's parent): from the rest pose, along the kick and round
// his upright axis, OutQuad, landing exactly on the end pose.
Engine::Routine Police::KnockBackWaiter(glm::vec3 kick) {
  const glm::vec3 local =
      _innerTransform->Parent() ? glm::inverse(_innerTransform->Parent()->Rotation()) * kick : kick;
  for (float elapsed = 0.0f;;) {
    elapsed += Engine::Time::Delta();
    const float t = elapsed < _knockBackDuration ? elapsed / _knockBackDuration : 1.0f;
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    _innerTransform->SetLocalPosition(_defaultLocalPosition + local * (_knockBackDistance * eased));
    _innerTransform->SetLocalRotation(
        _defaultLocalRotation *
        glm::angleAxis(glm::radians(_knockBackSpin * eased), glm::vec3(0.0f, 1.0f, 0.0f)));
    if (t >= 1.0f) break;
    co_await Engine::NextFrame{};
  }
  _knockBack = {};
}

void Police::LightsOff() {
  SetActive(_leftFlashlight, false);
  SetActive(_rightFlashlight, false);
  SetActive(_projector, false);
}

void Police::Reset() {
  _isActive = false;
  // A lean-out still waiting would light the spot, with its catch volume, on an officer who
  // is back behind his window.
  if (_comeWaiter.IsValid()) {
    StopRoutine(_comeWaiter);
    _comeWaiter = {};
  }
  if (_knockBack.IsValid()) {
    StopRoutine(_knockBack);
    _knockBack = {};
  }
  SetActive(_comeTrigger, true);
  LightsOff();
  if (_animation) _animation->SetTrigger(Animations::CharacterAnimationController::ResetHash, true);
  if (_rigidbody) _rigidbody->SetKinematic(true);
  if (_innerTransform) {
    _innerTransform->SetLocalPosition(_defaultLocalPosition);
    _innerTransform->SetLocalRotation(_defaultLocalRotation);
  }
}

}  // namespace Gameplay::Obstacles
