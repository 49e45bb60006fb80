/*
 * Tells a rope which particle is pinned and where it belongs at each substep. BeginFrame has to
 * run once a frame before FramePosition is used, as it moves the last target position into _from
 * and samples the new one into _to.
 */
#include "engine/rope/RopeAttachment.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeSystem.h"

namespace Engine {

void RopeAttachment::SetRope(Rope* rope) { _rope = Weak<Rope>(rope); }
Rope* RopeAttachment::GetRope() const {
  Rope* rope = _rope.Get();
  return rope ? rope : GetNode().Get<Rope>();
}

void RopeAttachment::SetTarget(Node* target) {
  _target = Weak<Node>(target);
  _fresh = true;
}

Node* RopeAttachment::Target() const {
  Node* target = _target.Get();
  return target ? target : &GetNode();
}

int RopeAttachment::ParticleIndex(int count) const {
  switch (particle) {
    case RopeParticle::First:
      return 0;
    case RopeParticle::Last:
      return count - 1;
    case RopeParticle::Index:
      return std::clamp(index, 0, count - 1);
  }
  return 0;
}

void RopeAttachment::BeginFrame() {
  const glm::vec3 position = Target()->Position();
  // A fresh attachment starts and ends at the target, so a new target causes no sweep from the old
  // one. Otherwise, going from x = 1 to x = 2 gives 1.5 at alpha 0.5.
  _from = _fresh ? position : _to;
  _to = position;
  _fresh = false;
}

glm::vec3 RopeAttachment::FramePosition(float alpha) const { return _from + (_to - _from) * alpha; }

void RopeAttachment::OnEnable() {
  _fresh = true;
  GetScene().GetOrAddSystem<RopeSystem>().Add(*this);
}

void RopeAttachment::OnDisable() { GetScene().GetOrAddSystem<RopeSystem>().Remove(*this); }

}  // namespace Engine
