#pragma once
// Steps every active rope once per frame in FrameStage::Rope (after LateUpdate, so ropes
// see where characters and animations put their attachment nodes this frame).
#include <vector>

#include "engine/core/Scene.h"

namespace Engine {

class Rope;
class RopeAttachment;
class RopeCollider;

class RopeSystem : public SceneSystem {
 public:
  static constexpr std::uint32_t kStages = Scene::StageBit(FrameStage::Rope);

  explicit RopeSystem(Scene&) {}
  void RunStage(FrameStage stage) override;
  // Steps every rope by `delta` seconds (RunStage uses the frame's scaled delta).
  void Simulate(float delta);

  void Add(Rope& rope);
  void Remove(Rope& rope);
  void Add(RopeAttachment& attachment);
  void Remove(RopeAttachment& attachment);
  void Add(RopeCollider& collider);
  void Remove(RopeCollider& collider);

 private:
  std::vector<Rope*> _ropes;
  std::vector<RopeAttachment*> _attachments;
  std::vector<RopeAttachment*> _ropeAttachments;  // scratch: one rope's attachments
  std::vector<RopeCollider*> _colliders;
};

}  // namespace Engine
