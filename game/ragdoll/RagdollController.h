#pragma once
// Switches a character between two bodies. Animated: the animator moves the limbs, the limb
// bodies are kinematic and their colliders off, the character's main colliders on. Ragdoll:
// the animator off, the main colliders off, every limb a free body with a solid collider.
// The limbs' local pose at creation is put back whenever the ragdoll is switched off, so a
// character that fell stands ready again.
//
// Reusable: knows nothing of the game. Authored on the character's root:
//   { "type": "RagdollController", "root": "@Model/Hips", "chest": "@Model/Hips/Chest",
//     "animator": "@Model:Animator", "mainColliders": ["@:CapsuleCollider"] }
// Every body under `root` needs a collider on its own node (the limb switched with it).
// Developer key: A switches the ragdoll on.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {
class Animator;
class Collider;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}

namespace Packages::Ragdoll::Scripts {

class RagdollController : public Engine::Component {
 public:
  // `root`, `chest` and `animator` are required; `mainColliders` may be empty.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Collects the limbs (bodies, their colliders, the nodes under root), saves the pose and
  // switches the ragdoll off. Runs at creation for authored ragdolls; code that builds one
  // sets the references first and then calls it.
  void Initialize();
  // Initialize, when `root` is set.
  void Awake() override;
  // The developer key.
  void Update() override;

  // Ragdoll on. Does nothing when it is on already.
  void Activate();
  // Ragdoll off and the saved pose back, in full every time (also when it is off already).
  void Deactivate();
  // Ragdoll on, then `body`'s linear velocity := `velocity` (m/s, world space). A null body
  // only switches the ragdoll on.
  void Push(Engine::Rigidbody* body, const glm::vec3& velocity);
  // Ragdoll on, then an explosion on the chest: strength `force` from `position`, falling off
  // to nothing at `radius` (world units), `upwardsModifier` lifting the push's direction.
  void Explode(float force, const glm::vec3& position, float radius, float upwardsModifier,
               Engine::ForceMode impulse);

  void SaveLocal();
  void ResetLocal();
  void SetKinematic(bool value);
  // Enables or disables every limb collider.
  void ActivateColliders(bool value);
  // Every limb collider's trigger flag := value.
  void ActivateTriggers(bool value);

  bool IsActive() const { return _isActive; }

  // Editor-set references, settable by code.
  void SetChest(Engine::Rigidbody* chest) { _chest = chest; }
  void SetRoot(Engine::Node* root) { _root = root; }
  void SetAnimator(Engine::Animator* animator) { _animator = animator; }
  void SetMainColliders(std::vector<Engine::Collider*> colliders) { _mainColliders = std::move(colliders); }

  // What Initialize collected, in hierarchy order (a node before its children).
  const std::vector<Engine::Rigidbody*>& Rigidbodies() const { return _rigidbodies; }
  // Entry i: the collider on the node of body i (null where the authored data lacks one).
  const std::vector<Engine::Collider*>& Colliders() const { return _colliders; }
  const std::vector<Engine::Node*>& Parts() const { return _parts; }

 private:
  void CollectParts(Engine::Node& node);

  Engine::Rigidbody* _chest = nullptr;
  Engine::Node* _root = nullptr;
  Engine::Animator* _animator = nullptr;
  std::vector<Engine::Collider*> _mainColliders;

  std::vector<Engine::Rigidbody*> _rigidbodies;
  std::vector<Engine::Collider*> _colliders;
  std::vector<Engine::Node*> _parts;
  std::vector<glm::vec3> _localPositions;
  std::vector<glm::quat> _localRotations;
  bool _isActive = false;
};

}  // namespace Packages::Ragdoll::Scripts
