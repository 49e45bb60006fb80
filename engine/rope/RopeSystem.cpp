/*
 * Keeps raw pointers to the registered ropes, attachments and colliders, and steps the ropes in
 * the Rope stage. Every attachment begins its frame and every collider refreshes before the first
 * rope moves, so all ropes meet the same collider poses. Components must be removed before they
 * are destroyed, as the lists own nothing.
 */
#include "engine/rope/RopeSystem.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeCollider.h"

namespace Engine {

namespace {
template <typename T>
void AddOnce(std::vector<T*>& list, T& item) {
  // Compares addresses, so adding the same rope twice does not step it twice in a frame.
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <typename T>
void RemoveItem(std::vector<T*>& list, T& item) {
  list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}
}  // namespace

void RopeSystem::RunStage(FrameStage stage) {
  if (stage == FrameStage::Rope) Simulate(Time::Delta());
}

void RopeSystem::Simulate(float delta) {
  if (delta <= 0.0f) return;  // paused game time: the rope holds still
  for (RopeAttachment* attachment : _attachments) attachment->BeginFrame();
  for (RopeCollider* collider : _colliders) collider->Refresh();
  for (Rope* rope : _ropes) {
    _ropeAttachments.clear();
    for (RopeAttachment* attachment : _attachments)
      if (attachment->GetRope() == rope) _ropeAttachments.push_back(attachment);
    rope->Simulate(delta, _ropeAttachments, _colliders);
  }
}

void RopeSystem::Add(Rope& rope) { AddOnce(_ropes, rope); }
void RopeSystem::Remove(Rope& rope) { RemoveItem(_ropes, rope); }
void RopeSystem::Add(RopeAttachment& attachment) {
  AddOnce(_attachments, attachment);
  // Room is made here so that filling the scratch list in Simulate need not allocate.
  if (_ropeAttachments.capacity() < _attachments.size()) _ropeAttachments.reserve(_attachments.size() * 2);
}
void RopeSystem::Remove(RopeAttachment& attachment) { RemoveItem(_attachments, attachment); }
void RopeSystem::Add(RopeCollider& collider) { AddOnce(_colliders, collider); }
void RopeSystem::Remove(RopeCollider& collider) { RemoveItem(_colliders, collider); }

}  // namespace Engine
