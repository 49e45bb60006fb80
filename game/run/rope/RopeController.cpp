#include "game/run/rope/RopeController.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeCursor.h"
#include "game/character/controller/CharacterController.h"
#include "game/foundation/TransformExtension.h"

namespace Controllers {

void RopeController::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("endAttachments", _endAttachments);
  fields.Require("cursor", _cursor);
  fields.Require("rope", _rope);
}

void RopeController::Awake() {
  // The developer keys need the frame's input begun.
  GetScene().GetOrAddSystem<Engine::InputSystem>();
  _defaultLength = RestLength();
  if (!_subscribed) {
    Gameplay::Character::CharacterController::OnMoveDown.Subscribe(this, &RopeController::UpdateLength);
    _subscribed = true;
  }
}

// The subscription is meant to last as long as the scene; a destroyed rope must not be
// reached by the next report.
void RopeController::OnDestroy() {
  if (_subscribed)
    Gameplay::Character::CharacterController::OnMoveDown.Unsubscribe(this, &RopeController::UpdateLength);
  _subscribed = false;
}

void RopeController::Update() {
  const float delta = Engine::Time::Delta();
  if (Engine::Input::KeyHeld(Engine::Key::Up) && RestLength() > kMinDeveloperLength)
    ChangeLength(RestLength() - delta);
  if (Engine::Input::KeyHeld(Engine::Key::Down)) ChangeLength(RestLength() + delta);
}

void RopeController::UpdateLength(float y, float /*percent*/) {
  // 0 stands for "no report since the reset": a report at exactly y = 0 only records.
  if (_lastY != 0.0f) ChangeLength(RestLength() + (_lastY - y) / kGrowthDivisor);
  _lastY = y;
}

void RopeController::Load(float y) { Extensions::TransformExtension::SetY(GetNode(), y); }

void RopeController::Reset() {
  _lastY = 0.0f;
  ChangeLength(_defaultLength);
  // Laid out afresh between its ends at the next step: the rope left hanging down the
  // building by the last attempt would otherwise spring up past the roof, into the sky, as
  // both its ends come back there.
  if (_rope) _rope->ResetParticles();
}

void RopeController::Attach() { SetAttached(true); }

void RopeController::Detach() { SetAttached(false); }

void RopeController::SetAttached(bool on) {
  for (Engine::RopeAttachment* attachment : _endAttachments)
    if (attachment) attachment->SetEnabled(on);
}

float RopeController::RestLength() const { return _rope ? _rope->RestLength() : 0.0f; }

void RopeController::ChangeLength(float length) {
  if (_cursor) _cursor->ChangeLength(length);
}

}  // namespace Controllers
