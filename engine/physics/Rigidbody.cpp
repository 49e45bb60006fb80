/*
 * Holds a body's settings and script requests on the component and passes them to its simulated
 * counterpart while one exists. Enabling registers it with the scene's physics world and disabling
 * unregisters it; _state tells the other methods whether a simulated body is there. Property
 * setters store the value and then refresh the live body, while forces and torques add up in
 * pending sums until the next step. Velocities go straight to a live dynamic body and are
 * otherwise held behind a flag.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine {

Rigidbody::~Rigidbody() {
  // A body still being simulated is unregistered here, because the world's state for it points
  // back to this component.
  if (_state && _world) _world->Impl().UnregisterBody(*this);
}

void Rigidbody::OnEnable() {
  _world = &GetScene().GetOrAddSystem<PhysicsWorld>();
  _world->Impl().RegisterBody(*this);
}

void Rigidbody::OnDisable() {
  if (_world) _world->Impl().UnregisterBody(*this);
}

void Rigidbody::SetMass(float mass) {
  // Clamping before the comparison keeps the mass above zero and makes a repeated SetMass(0)
  // return early, since both calls give 1e-6.
  mass = std::max(mass, 1e-6f);
  if (mass == _mass) return;
  _mass = mass;
  if (_state) _world->Impl().RefreshBodyProperties(*this);
}

void Rigidbody::SetKinematic(bool isKinematic) {
  if (isKinematic == _isKinematic) return;
  _isKinematic = isKinematic;
  if (_state) _world->Impl().RefreshBodyProperties(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity == _useGravity) return;
  _useGravity = useGravity;
  if (_state) _world->Impl().RefreshBodyProperties(*this);
}

void Rigidbody::SetConstraints(std::uint8_t constraints) {
  if (constraints == _constraints) return;
  _constraints = constraints;
  if (_state) _world->Impl().RefreshBodyProperties(*this);
}

glm::vec3 Rigidbody::Velocity() const {
  // A held velocity wins over the simulated one, so a script reads back what it has just set even
  // before a step applies it.
  if (_velocitySet || !_state) return _velocity;
  return detail::ToGlm(_state->rigid->getLinearVelocity());
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  _velocity = velocity;
  if (_state && !_isKinematic) {
    _state->rigid->setLinearVelocity(detail::ToBt(velocity));
    // Bullet does not integrate a sleeping body, so without this the new velocity would not move
    // it.
    _state->rigid->activate(true);
    _velocitySet = false;
  } else {
    _velocitySet = true;  // applied once the body is dynamic in the simulation
  }
}

glm::vec3 Rigidbody::AngularVelocity() const {
  if (_angularVelocitySet || !_state) return _angularVelocity;
  return detail::ToGlm(_state->rigid->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
  _angularVelocity = angularVelocity;
  if (_state && !_isKinematic) {
    _state->rigid->setAngularVelocity(detail::ToBt(angularVelocity));
    _state->rigid->activate(true);
    _angularVelocitySet = false;
  } else {
    _angularVelocitySet = true;
  }
}

bool Rigidbody::IsSleeping() const {
  return _state && _state->rigid->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (_state) _state->rigid->activate(true);
}

glm::vec3 Rigidbody::WorldCenterOfMass() const { return GetNode().Position(); }

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!_state || _isKinematic) return;
  // Forces act over the step time and impulses do not, hence separate sums. The mass-free modes
  // are multiplied by the mass so that the later division cancels it: at mass 2, an acceleration
  // of 3 is stored as 6 N.
  switch (mode) {
    case ForceMode::Force:
      _pendingForce += force;
      break;
    case ForceMode::Acceleration:
      _pendingForce += force * _mass;
      break;
    case ForceMode::Impulse:
      _pendingImpulse += force;
      break;
    case ForceMode::VelocityChange:
      _pendingImpulse += force * _mass;
      break;
  }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
  if (!_state || _isKinematic) return;
  AddForce(force, mode);
  const bool massless = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  // AddForce scaled only its own copy, so the torque needs the mass factor too: at mass 2, an
  // acceleration of (0, 3, 0) applied one unit along +X gives a torque of (0, 0, 6).
  const glm::vec3 torque = glm::cross(position - WorldCenterOfMass(), massless ? force * _mass : force);
  const bool continuous = mode == ForceMode::Force || mode == ForceMode::Acceleration;
  (continuous ? _pendingTorque : _pendingAngularImpulse) += torque;
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!_state || _isKinematic) return;
  // Mass-free modes scale by the mass, not by the inertia tensor: good enough for spins.
  switch (mode) {
    case ForceMode::Force:
      _pendingTorque += torque;
      break;
    case ForceMode::Acceleration:
      _pendingTorque += torque * _mass;
      break;
    case ForceMode::Impulse:
      _pendingAngularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      _pendingAngularImpulse += torque * _mass;
      break;
  }
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!_state || _isKinematic) return;
  // P: the point of the body's colliders nearest the explosion.
  const glm::vec3 centerOfMass = WorldCenterOfMass();
  glm::vec3 point = centerOfMass;
  // Negative means nothing has been measured yet, so the first collider is accepted at whatever
  // distance.
  float best = -1.0f;
  for (const detail::ColliderState* c : _state->colliders) {
    const glm::vec3 closest = c->owner->ClosestPoint(position);
    if (closest == position) {  // the explosion is inside the body
      point = centerOfMass;
      best = 0.0f;
      break;
    }
    const float distance = glm::length(closest - position);
    if (best < 0.0f || distance < best) {
      best = distance;
      point = closest;
    }
  }
  const float distance = glm::length(point - position);
  if (radius > 0.0f && distance > radius) return;
  // Linear fade: with radius 10 and distance 4, a force of 100 becomes 60. A radius of 0 or less
  // skips both the cutoff and the fade.
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  // Lowering the source tilts the push upwards but leaves the falloff alone, as that was measured
  // from the real position.
  const glm::vec3 source = position - upwardsModifier * glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 away = point - source;
  const float length = glm::length(away);
  if (length <= 0.0f) return;  // no direction to push in
  AddForceAtPosition(away / length * (force * falloff), point, mode);
}

}  // namespace Engine
