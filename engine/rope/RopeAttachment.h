#pragma once
// Pins one rope particle to a node's world position while the component is enabled and its
// node active. The pinned particle follows the node smoothly across the frame's substeps;
// the node is not pulled by the rope.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

class Node;
class Rope;

enum class RopeParticle : unsigned char { First, Last, Index };

class RopeAttachment : public Component {
 public:
  // The rope to pin; when unset, the Rope on this node.
  void SetRope(Rope* rope);
  Rope* GetRope() const;
  // The node to follow; when unset, this component's own node.
  void SetTarget(Node* target);
  Node* Target() const;

  RopeParticle particle = RopeParticle::Last;
  int index = 0;  // with RopeParticle::Index; clamped to the rope

  // The particle index this attachment pins on a rope of `count` particles.
  int ParticleIndex(int count) const;
  // Target position at the start and end of the current frame (the rope interpolates).
  glm::vec3 FramePosition(float alpha) const;
  void BeginFrame();

  // Authored fields (RopeAssets.cpp).
  void ReadFields(Assets::FieldReader& fields);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Weak<Rope> _rope;
  Weak<Node> _target;
  glm::vec3 _from{0.0f};
  glm::vec3 _to{0.0f};
  bool _fresh = true;  // no previous frame: start where the target is
};

}  // namespace Engine
