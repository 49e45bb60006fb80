#pragma once
// A ball joint with angular limits between this node's body and `connectedBody`, for ragdoll
// limbs. The anchor is this node's origin; the twist axis is local `axis`, the first swing
// axis local `swingAxis`, the second their cross product. Limits in degrees. Linked bodies do
// not collide with each other. The joint is live while both bodies are in the simulation.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

class Rigidbody;
namespace detail {
struct JointState;
class PhysicsWorldImpl;
}  // namespace detail

class CharacterJoint : public Component {
 public:
  ~CharacterJoint() override;

  Rigidbody* ConnectedBody() const { return _connected.Get(); }
  void SetConnectedBody(Rigidbody* body);

  // Local anchor offset from the node's origin.
  glm::vec3 anchor{0.0f};
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};
  float lowTwistLimit = -20.0f;  // degrees, about `axis`
  float highTwistLimit = 70.0f;  // degrees
  float swing1Limit = 40.0f;     // degrees, either way about `swingAxis`
  float swing2Limit = 40.0f;     // degrees, either way about the third axis

  // Limits or axes edited after the joint went live: rebuild it at the next step.
  void Refresh();

  // Authored fields (PhysicsAssets.cpp).
  void ReadFields(Assets::FieldReader& fields);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::PhysicsWorldImpl;
  Weak<Rigidbody> _connected;
  detail::JointState* _state = nullptr;
  bool _dirty = false;  // Refresh() asked for a rebuild
};

}  // namespace Engine
