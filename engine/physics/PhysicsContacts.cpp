// Contact bookkeeping: Bullet's manifolds after a step become touching collider pairs,
// diffed against the previous step into enter / stay / exit events, then delivered.
#include <algorithm>

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace Engine::detail {

namespace {

// Manifold points farther apart than this are near misses Bullet keeps for warm starting,
// not touches (world units).
constexpr float kTouchDistance = 0.005f;

// Puts the first serial in the high half: 3 and 7 give (3 << 32) | 7. Callers pass the lower
// serial first, so a pair has one key whichever way round Bullet reports it.
std::uint64_t KeyOf(const ColliderState* a, const ColliderState* b) {
  return (static_cast<std::uint64_t>(a->serial) << 32) | b->serial;
}

// A static collider counts as at rest. For a dynamic body the stored pre-step velocity is used,
// because after the step the rigid body's own velocity already includes the solver's response to
// the hit.
glm::vec3 VelocityOf(const ColliderState* c) {
  if (!c->body) return glm::vec3(0.0f);
  const btRigidBody& rigid = *c->body->rigid;
  return rigid.isKinematicObject() ? ToGlm(rigid.getLinearVelocity()) : c->body->preStepVelocity;
}

}  // namespace

// Maps a Bullet object to a collider: a standalone object names its collider directly, while a
// body's compound needs the child index. An index outside the children, such as -1, falls back to
// the first child; null means there is nothing to report.
ColliderState* PhysicsWorldImpl::Resolve(const btCollisionObject* object, int childIndex) {
  const auto* info = static_cast<const ObjectInfo*>(object->getUserPointer());
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  const BodyState* body = info->body;
  if (!body || body->children.empty()) return nullptr;
  if (childIndex < 0 || childIndex >= static_cast<int>(body->children.size())) return body->children.front();
  return body->children[childIndex];
}

void PhysicsWorldImpl::GatherContacts() {
  _points.clear();
  const int manifolds = _dispatcher->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(m);
    const int count = manifold->getNumContacts();
    for (int p = 0; p < count; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      if (point.getDistance() > kTouchDistance) continue;
      ColliderState* a = Resolve(manifold->getBody0(), point.m_index0);
      ColliderState* b = Resolve(manifold->getBody1(), point.m_index1);
      if (!a || !b || a == b) continue;
      // Bullet's normal points from body 1 to body 0, i.e. towards a.
      glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
      // Puts the lower serial in `a`, as KeyOf needs, and flips the normal with the swap so that
      // it still points towards `a`.
      if (a->serial > b->serial) {
        std::swap(a, b);
        normal = -normal;
      }
      ContactPoint contact;
      contact.point = 0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
      contact.normal = normal;
      contact.separation = point.getDistance();
      _points.push_back({KeyOf(a, b), a, b, contact, point.getAppliedImpulse()});
    }
  }
  // One pair's points can come from several manifolds; sorting makes them adjacent so the loop
  // below can group them in one pass. It also leaves `_current` in the key order DiffContacts
  // requires.
  std::sort(_points.begin(), _points.end(),
            [](const PointRecord& x, const PointRecord& y) { return x.key < y.key; });

  _current.clear();
  for (const PointRecord& point : _points) {
    if (_current.empty() || _current.back().key != point.key) {
      PairRecord pair;
      pair.key = point.key;
      pair.a = point.a;
      pair.b = point.b;
      // One trigger is enough to make the whole pair a trigger pair.
      pair.trigger = point.a->owner->IsTrigger() || point.b->owner->IsTrigger();
      _current.push_back(pair);
    }
    PairRecord& pair = _current.back();
    // Points past kMaxContacts are dropped but their impulse still counts: six points of 2 N·s
    // each give four contacts and a total of 12.
    if (pair.count < Collision::kMaxContacts) pair.points[pair.count++] = point.point;
    pair.impulse += point.impulse;
  }
}

void PhysicsWorldImpl::DiffContacts() {
  _events.clear();
  // Copies owners, velocities and points into the event, so delivery does not depend on the pair
  // lists, which are swapped before Dispatch reads the events. Exit events carry no points and no
  // impulse.
  auto emit = [this](ContactPhase phase, const PairRecord& pair) {
    ContactEvent event;
    event.phase = phase;
    event.trigger = pair.trigger;
    event.a = pair.a->owner;
    event.b = pair.b->owner;
    event.bodyA = pair.a->body ? pair.a->body->owner : nullptr;
    event.bodyB = pair.b->body ? pair.b->body->owner : nullptr;
    event.velocityA = VelocityOf(pair.a);
    event.velocityB = VelocityOf(pair.b);
    event.count = phase == ContactPhase::Exit ? 0 : pair.count;
    std::copy(pair.points, pair.points + event.count, event.points);
    event.impulse = phase == ContactPhase::Exit ? 0.0f : pair.impulse;
    _events.push_back(event);
  };
  // Both lists are sorted by key: one merge walk.
  std::size_t i = 0, j = 0;
  // With current keys {2, 5} and previous {2, 3}: 2 is in both and gives Stay, 3 is smaller than 5
  // and gives Exit, then the previous list is used up and 5 gives Enter.
  while (i < _current.size() || j < _previous.size()) {
    if (j == _previous.size() || (i < _current.size() && _current[i].key < _previous[j].key)) {
      emit(ContactPhase::Enter, _current[i++]);
    } else if (i == _current.size() || _previous[j].key < _current[i].key) {
      emit(ContactPhase::Exit, _previous[j++]);
    } else {
      // A pair that flipped between trigger and solid ends as one kind and starts as the other.
      if (_current[i].trigger != _previous[j].trigger) {
        emit(ContactPhase::Exit, _previous[j]);
        emit(ContactPhase::Enter, _current[i]);
      } else {
        emit(ContactPhase::Stay, _current[i]);
      }
      ++i;
      ++j;
    }
  }
  // This step's pairs become the baseline for the next diff. The old list left in `_current` is
  // cleared by GatherContacts.
  _previous.swap(_current);
}

// Forgets the pairs of a collider, which is why no exit event follows. `_previous` holds raw
// ColliderState pointers that DiffContacts dereferences, so this has to happen before the state is
// freed.
void PhysicsWorldImpl::PurgeContacts(const ColliderState* collider) {
  auto touches = [collider](const PairRecord& pair) { return pair.a == collider || pair.b == collider; };
  _previous.erase(std::remove_if(_previous.begin(), _previous.end(), touches), _previous.end());
}

void PhysicsWorldImpl::Dispatch() {
  // Triggers first, then solid contacts, each in pair order.
  for (int pass = 0; pass < 2; ++pass) {
    const bool triggers = pass == 0;
    // Walks the list twice instead of sorting it, which keeps the key order within each kind.
    for (std::size_t i = 0; i < _events.size(); ++i)
      if (_events[i].trigger == triggers) Deliver(_events[i]);
  }
}

namespace {

// Every component of the collider's node, then of its body's node when that is another
// node. Disabled components receive contacts too; a node switched off mid-dispatch stops.
template <typename Call>
void ForReceivers(Collider& collider, Rigidbody* body, Call&& call) {
  // Components are reached by index and the count is read again on each turn, because a callback
  // may add or remove components while the loop runs.
  Node& node = collider.GetNode();
  for (std::size_t i = 0; i < node.ComponentCount() && collider.IsInSimulation(); ++i)
    call(node.ComponentAt(i));
  // When the body sits on the collider's own node, its components have just been called and must
  // not be called twice.
  if (!body || &body->GetNode() == &node) return;
  Node& bodyNode = body->GetNode();
  for (std::size_t i = 0; i < bodyNode.ComponentCount() && collider.IsInSimulation(); ++i)
    call(bodyNode.ComponentAt(i));
}

// Builds one side's view of a shared event; the stored normals point towards `a`, so side B gets
// them negated. If `a` moves at (5, 0, 0) into a static `b`, side A sees a relative velocity of
// (-5, 0, 0) and side B sees (5, 0, 0).
void FillCollision(Collision& out, const ContactEvent& e, bool sideA) {
  out.collider = sideA ? e.b : e.a;
  out.rigidbody = sideA ? e.bodyB : e.bodyA;
  out.relativeVelocity = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
  out.contactCount = e.count;
  const float sign = sideA ? 1.0f : -1.0f;
  glm::vec3 normalSum(0.0f);
  for (int k = 0; k < e.count; ++k) {
    out.contacts[k] = e.points[k];
    out.contacts[k].normal *= sign;
    normalSum += out.contacts[k].normal;
  }
  const float length = glm::length(normalSum);
  // The summed impulse is a plain magnitude, so it takes the direction of the average normal: two
  // normals of (0, 1, 0) and 12 N·s give (0, 12, 0). The length test avoids dividing by zero when
  // normals cancel out or an exit has no points.
  out.impulse = length > 0.0f ? normalSum / length * e.impulse : glm::vec3(0.0f);
}

}  // namespace

void PhysicsWorldImpl::Deliver(const ContactEvent& e) {
  // Skip pairs whose colliders an earlier callback took out of the simulation.
  if (!e.a->IsInSimulation() || !e.b->IsInSimulation()) return;
  if (e.trigger) {
    // Calling a virtual function through a member pointer still reaches the component's override,
    // so one choice of hook serves every receiver.
    void (Component::*hook)(Collider&) = e.phase == ContactPhase::Enter  ? &Component::OnTriggerEnter
                                         : e.phase == ContactPhase::Stay ? &Component::OnTriggerStay
                                                                         : &Component::OnTriggerExit;
    ForReceivers(*e.a, e.bodyA, [&](Component& c) { (c.*hook)(*e.b); });
    // Checked again because the callbacks on the first side may have taken either collider out.
    if (!e.a->IsInSimulation() || !e.b->IsInSimulation()) return;
    ForReceivers(*e.b, e.bodyB, [&](Component& c) { (c.*hook)(*e.a); });
    return;
  }
  void (Component::*hook)(const Collision&) = e.phase == ContactPhase::Enter  ? &Component::OnCollisionEnter
                                              : e.phase == ContactPhase::Stay ? &Component::OnCollisionStay
                                                                              : &Component::OnCollisionExit;
  Collision collision;
  FillCollision(collision, e, true);
  ForReceivers(*e.a, e.bodyA, [&](Component& c) { (c.*hook)(collision); });
  if (!e.a->IsInSimulation() || !e.b->IsInSimulation()) return;
  // The same object is refilled for the other side, so the reference a callback receives is only
  // good for the length of that call.
  FillCollision(collision, e, false);
  ForReceivers(*e.b, e.bodyB, [&](Component& c) { (c.*hook)(collision); });
}

}  // namespace Engine::detail
