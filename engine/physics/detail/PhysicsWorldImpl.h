#pragma once
// Private to engine/physics: the Bullet side of PhysicsWorld. Nothing outside this folder
// includes it.
//
// Representation: every body owns one btRigidBody whose shape is a compound of its solid
// colliders (child i is `children[i]`); trigger colliders of a body and every static
// collider own a standalone btCollisionObject. Poses: a body's Bullet transform is its node's
// world position and rotation (centre of mass at the node origin); compound children carry
// their collider's pose relative to it.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {
class Scene;
class Collider;
class Rigidbody;
class CharacterJoint;
}  // namespace Engine

namespace Engine::detail {

struct BodyState;

// The user pointer of every Bullet object the world creates.
struct ObjectInfo {
  struct ColliderState* collider = nullptr;  // standalone object: its collider; body: null
  BodyState* body = nullptr;                 // what the object moves with; null when static
  int layer = 0;
  // The object as the narrow phase last saw it (step, pose, shape and compound revision), and
  // whether it is a static or kinematic object that has not changed since the step before:
  // between two such objects the contact points of that step still hold.
  std::uint64_t seenStep = 0;
  std::uint64_t editedStep = 0;  // last step its compound's children were moved in place
  btTransform seenPose = btTransform::getIdentity();
  const btCollisionShape* seenShape = nullptr;
  int seenRevision = 0;
  bool unchanged = false;
};

struct ColliderState {
  Collider* owner = nullptr;
  std::uint32_t serial = 0;  // creation order: orders pairs and callbacks deterministically
  BodyState* body = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // standalone only
  ObjectInfo info;
  glm::vec3 scale{1.0f};    // lossy scale the shape was built for
  glm::vec3 lastPos{0.0f};  // last pushed pose: world (standalone) or relative to the body
  glm::quat lastRot{1.0f, 0.0f, 0.0f, 0.0f};
  int childIndex = -1;  // in the body's compound, -1 when standalone
};

struct BodyState {
  Rigidbody* owner = nullptr;
  std::uint32_t serial = 0;
  int depth = 0;  // node depth: dynamic poses are written parents first
  std::unique_ptr<btRigidBody> rigid;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;                     // the shape of a body without solid colliders
  std::vector<ColliderState*> colliders;  // attached, in serial order
  std::vector<ColliderState*> children;   // compound child index -> collider
  ObjectInfo info;
  // Linear velocity going into the last step: contacts report the speed of the impact, not
  // what is left after the solver stopped it.
  glm::vec3 preStepVelocity{0.0f};
  glm::vec3 writtenPos{0.0f};
  glm::quat writtenRot{1.0f, 0.0f, 0.0f, 0.0f};
};

struct JointState {
  CharacterJoint* owner = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
};

// One touching collider pair after a step, sides ordered by serial (a < b).
struct PairRecord {
  std::uint64_t key = 0;
  ColliderState* a = nullptr;
  ColliderState* b = nullptr;
  bool trigger = false;
  int count = 0;
  ContactPoint points[Collision::kMaxContacts];  // normals point towards a
  float impulse = 0.0f;                          // summed normal impulse, N·s
};

// A contact point as gathered from Bullet, before merging into pairs.
struct PointRecord {
  std::uint64_t key;
  ColliderState* a;
  ColliderState* b;
  ContactPoint point;  // normal towards a
  float impulse;
};

enum class ContactPhase : std::uint8_t { Enter, Stay, Exit };

struct ContactEvent {
  ContactPhase phase;
  bool trigger;
  Collider* a;  // the components outlive the fixed step (destruction is deferred)
  Collider* b;
  Rigidbody* bodyA;
  Rigidbody* bodyB;
  glm::vec3 velocityA, velocityB;
  int count;
  ContactPoint points[Collision::kMaxContacts];
  float impulse;
};

class PhysicsWorldImpl {
 public:
  explicit PhysicsWorldImpl(Scene& scene);
  ~PhysicsWorldImpl();

  void Step(float delta);

  // --- membership (component hooks call these; all changes apply at once) --------------
  void RegisterCollider(Collider& collider);
  void UnregisterCollider(Collider& collider);
  void RebuildColliderShape(Collider& collider);
  void RegisterBody(Rigidbody& body);
  void UnregisterBody(Rigidbody& body);
  void RebuildBody(BodyState& body);
  void RefreshBodyProperties(Rigidbody& body);
  void RegisterJoint(CharacterJoint& joint);
  void UnregisterJoint(CharacterJoint& joint);
  void RebuildJoints();
  void ApplyGravity();
  // Re-filters every broadphase pair (after a layer matrix change).
  void RefreshPairs();

  // --- queries ----------------------------------------------------------------------------
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
               std::uint32_t mask, bool hitTriggers) const;
  bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                  RaycastHit& hit, std::uint32_t mask, bool hitTriggers) const;
  int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out, std::uint32_t mask,
                    bool hitTriggers) const;
  // The collider behind a Bullet object (child index for compounds, -1 otherwise).
  static ColliderState* Resolve(const btCollisionObject* object, int childIndex);
  static bool Accepts(const ColliderState* collider, std::uint32_t mask, bool hitTriggers);

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  std::uint64_t stepCount = 0;  // steps simulated, counting from 1
  std::uint32_t layerMatrix[32];
  bool LayersCollide(int a, int b) const;

  int BodyCount() const { return static_cast<int>(_bodies.size()); }
  int ColliderCount() const { return static_cast<int>(_colliders.size()); }
  int TouchingPairCount() const { return static_cast<int>(_previous.size()); }

 private:
  void PushPoses();
  void ApplyForces(float delta);
  void WriteBack();
  void GatherContacts();
  void DiffContacts();
  void Dispatch();
  void Deliver(const ContactEvent& event);
  void PurgeContacts(const ColliderState* collider);

  std::unique_ptr<btCollisionShape> BuildShape(const Collider& collider, const glm::vec3& scale) const;
  void MakeStandalone(ColliderState& collider);
  void DropStandalone(ColliderState& collider);
  void RefreshStandaloneFlags(ColliderState& collider);
  void ApplyBodyFlags(BodyState& body);
  void SortBodies();

  Scene& _scene;
  std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
  std::unique_ptr<btCollisionDispatcher> _dispatcher;
  std::unique_ptr<btBroadphaseInterface> _broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
  std::unique_ptr<btDiscreteDynamicsWorld> _world;
  std::unique_ptr<btOverlapFilterCallback> _filter;
  // Query helpers, kept to avoid allocating per query.
  std::unique_ptr<btSphereShape> _querySphere;
  std::unique_ptr<btCollisionObject> _queryObject;

  std::vector<std::unique_ptr<ColliderState>> _colliders;
  std::vector<std::unique_ptr<ColliderState>> _spareColliderStates;  // of unregistered colliders, reused
  std::vector<std::unique_ptr<BodyState>> _bodies;                   // parents before children
  std::vector<std::unique_ptr<JointState>> _joints;
  std::uint32_t _nextSerial = 1;

  std::vector<PointRecord> _points;
  std::vector<PairRecord> _current;
  std::vector<PairRecord> _previous;
  std::vector<ContactEvent> _events;
};

// Conversions between GLM and Bullet.
inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// Shared pose helpers.
inline int DepthOf(const Node& node) {
  int depth = 0;
  for (const Node* n = node.Parent(); n; n = n->Parent()) ++depth;
  return depth;
}

// The collider's world pose (node pose with the scaled centre applied).
inline void WorldPose(const Collider& collider, const glm::vec3& scale, glm::vec3& position,
                      glm::quat& rotation) {
  const Node& node = collider.GetNode();
  rotation = node.Rotation();
  position = node.Position() + rotation * (collider.Center() * scale);
}

inline btTransform MakeTransform(const glm::vec3& position, const glm::quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace Engine::detail
