/*
 * Gathers the limb bodies, their colliders and the nodes under the root in one walk, then flips
 * them as a group between animator-driven and physics-driven. Initialize fills the lists, saves
 * the local pose and ends in Deactivate, so it has to run before the switches can reach any limb.
 * Push and Explode go through Activate first and then act on one body. Bodies and colliders share
 * an index, as do the nodes and the two saved pose lists.
 */
#include "game/ragdoll/RagdollController.h"

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"

namespace Packages::Ragdoll::Scripts {

void RagdollController::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("chest", _chest);
  fields.Require("root", _root);
  fields.Require("animator", _animator);
  fields.Read("mainColliders", _mainColliders);
}

void RagdollController::Awake() {
  // The developer key is polled in Update; the input stage must run in this scene.
  GetScene().GetOrAddSystem<Engine::InputSystem>();
  if (_root) Initialize();
}

void RagdollController::Initialize() {
  // Emptied first so that a repeated call rebuilds the lists instead of listing each limb twice.
  _rigidbodies.clear();
  _parts.clear();
  if (_root) CollectParts(*_root);
  // Sized up front with nulls so that collider i stays paired with body i even when a limb has
  // none.
  _colliders.assign(_rigidbodies.size(), nullptr);
  for (std::size_t i = 0; i < _rigidbodies.size(); ++i) {
    Engine::Node& limb = _rigidbodies[i]->GetNode();
    _colliders[i] = limb.Get<Engine::Collider>();
    // Without a collider the limb would fall through everything; it is skipped wherever the
    // colliders are switched.
    if (!_colliders[i])
      Engine::Log::Error("RagdollController on \"" + GetNode().Name() + "\": the body on \"" +
                         (&limb == _root ? limb.Name() : _root->Name() + "/" + limb.PathFrom(*_root)) +
                         "\" has no collider on its node");
  }
  // Has to precede Deactivate, whose ResetLocal indexes the saved pose by part. It stores the pose
  // of this moment, so calling Initialize during a fall would make the fallen pose the one
  // restored later.
  SaveLocal();
  Deactivate();
}

// Active below root by their own flags: at Awake the nodes below this one may not have been
// marked active in the hierarchy yet.
void RagdollController::CollectParts(Engine::Node& node) {
  // An inactive node takes its whole subtree out: bodies below it are neither switched nor put
  // back in pose.
  if (!node.ActiveSelf()) return;
  // Nodes without a body are recorded too, since the pose is restored for the whole chain of local
  // transforms.
  _parts.push_back(&node);
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (auto* body = dynamic_cast<Engine::Rigidbody*>(&node.ComponentAt(i))) _rigidbodies.push_back(body);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectParts(*node.Child(i));
}

void RagdollController::Update() {
  if (Engine::Input::KeyWentDown(Engine::Key::A)) Activate();
}

void RagdollController::Activate() {
  // A second Push or Explode during a fall therefore skips the switching and only adds its own
  // effect.
  if (_isActive) return;
  _isActive = true;
  for (Engine::Collider* collider : _mainColliders)
    if (collider) collider->SetEnabled(false);
  // Stopped before the bodies are freed, so the animator does not go on posing limbs that physics
  // now moves.
  if (_animator) _animator->SetEnabled(false);
  SetKinematic(false);
  ActivateColliders(true);
  ActivateTriggers(false);
}

void RagdollController::Deactivate() {
  // No early return here: Initialize relies on a full pass while the flag is still false.
  _isActive = false;
  for (Engine::Collider* collider : _mainColliders)
    if (collider) collider->SetEnabled(true);
  if (_animator) _animator->SetEnabled(true);
  SetKinematic(true);
  ActivateColliders(false);
  // Comes last, when the bodies are kinematic and their colliders off, so the simulation does not
  // work against the restored pose.
  ResetLocal();
}

void RagdollController::Push(Engine::Rigidbody* body, const glm::vec3& velocity) {
  // Comes first so that the body, if it is one of the limbs, is no longer kinematic when it gets
  // its velocity.
  Activate();
  if (body) body->SetVelocity(velocity);
}

void RagdollController::Explode(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                Engine::ForceMode impulse) {
  Activate();
  if (_chest) _chest->AddExplosionForce(force, position, radius, upwardsModifier, impulse);
}

void RagdollController::SaveLocal() {
  _localPositions.resize(_parts.size());
  _localRotations.resize(_parts.size());
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    _localPositions[i] = _parts[i]->LocalPosition();
    _localRotations[i] = _parts[i]->LocalRotation();
  }
}

void RagdollController::ResetLocal() {
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    _parts[i]->SetLocalPosition(_localPositions[i]);
    _parts[i]->SetLocalRotation(_localRotations[i]);
  }
}

void RagdollController::SetKinematic(bool value) {
  for (Engine::Rigidbody* body : _rigidbodies) body->SetKinematic(value);
}

void RagdollController::ActivateColliders(bool value) {
  for (Engine::Collider* collider : _colliders)
    if (collider) collider->SetEnabled(value);
}

void RagdollController::ActivateTriggers(bool value) {
  for (Engine::Collider* collider : _colliders)
    if (collider) collider->SetTrigger(value);
}

}  // namespace Packages::Ragdoll::Scripts
