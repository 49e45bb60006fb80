#pragma once
// The scene's tweens: creates them, keeps their records in a pool and advances every running
// tween once per frame in FrameStage::Tweens (after Update), by the scaled frame delta times
// `timeScale` (or unscaled, per tween). Steady frames allocate nothing: records are pooled
// and reused, and callbacks keep small captures inline.
//
// Tweens whose node is destroyed end quietly (no callbacks). Tweens on inactive nodes keep
// running. Tweens created during the pass (from a callback) first advance in the next pass;
// kills during the pass take effect at once for callbacks and queries, and the records are
// recycled at the end of the pass.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Scene.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace Engine {

namespace detail {
struct TweenRecord;
enum class TweenProperty : std::uint8_t;
}  // namespace detail

class TweenManager final : public SceneSystem {
 public:
  static constexpr std::uint32_t kStages = Scene::StageBit(FrameStage::Tweens);

  explicit TweenManager(Scene& scene);
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void RunStage(FrameStage stage) override;
  // One pass: every running top-level tween advances by its delta (seconds).
  void Advance(float scaledDelta, float unscaledDelta);

  // Multiplies every tween's delta.
  float timeScale = 1.0f;

  // --- creation. `duration` in seconds (or a speed, with SetSpeedBased). --------------------
  Tween MoveX(Node& node, float end, float duration) { return MoveAxis(node, 0, end, duration, false); }
  Tween MoveY(Node& node, float end, float duration) { return MoveAxis(node, 1, end, duration, false); }
  Tween MoveZ(Node& node, float end, float duration) { return MoveAxis(node, 2, end, duration, false); }
  Tween LocalMoveX(Node& node, float end, float duration) { return MoveAxis(node, 0, end, duration, true); }
  Tween LocalMoveY(Node& node, float end, float duration) { return MoveAxis(node, 1, end, duration, true); }
  Tween LocalMoveZ(Node& node, float end, float duration) { return MoveAxis(node, 2, end, duration, true); }
  Tween Move(Node& node, const glm::vec3& end, float duration);
  Tween LocalMove(Node& node, const glm::vec3& end, float duration);
  // Euler angles in degrees; each axis takes the shorter way round (0 -> 360 does not turn).
  Tween Rotate(Node& node, const glm::vec3& endDegrees, float duration);
  Tween LocalRotate(Node& node, const glm::vec3& endDegrees, float duration);
  Tween LocalScale(Node& node, const glm::vec3& end, float duration);
  // Any float: `getter` is read once when the tween starts, `setter` gets every value. With an
  // `owner`, the tween ends quietly when that node is destroyed.
  Tween To(FloatGetter getter, FloatSetter setter, float end, float duration, Node* owner = nullptr);
  Sequence CreateSequence();

  // Kills every top-level tween that moves `node`; returns how many.
  int KillAll(const Node& node, bool complete = false);
  // Kills every top-level tween and sequence.
  int KillAll(bool complete = false);
  // Running or waiting top-level tweens and sequences.
  int ActiveCount() const;

 private:
  friend class TweenHandle;
  friend class Sequence;
  friend class Tween;

  static constexpr std::uint32_t kChunkShift = 7;
  static constexpr std::uint32_t kChunkSize = 1u << kChunkShift;
  using Chunk = std::array<detail::TweenRecord, kChunkSize>;
  struct Entry {
    std::uint32_t index;
    std::uint32_t generation;
  };

  detail::TweenRecord& At(std::uint32_t index) const;
  detail::TweenRecord* Resolve(std::uint32_t index, std::uint32_t generation) const;
  std::uint32_t IndexOf(const detail::TweenRecord& record) const;
  template <typename Handle>
  Handle MakeHandle(std::uint32_t index) const;

  std::uint32_t Allocate();
  void Free(std::uint32_t index);
  Tween MakeProperty(detail::TweenProperty property, Node* node, int axis, const glm::vec3& end,
                     float duration);
  Tween MoveAxis(Node& node, int axis, float end, float duration, bool local);

  // --- playback (TweenManager.cpp)
  void Step(detail::TweenRecord& record, float delta);
  bool Startup(detail::TweenRecord& record);
  void GotoTime(detail::TweenRecord& record, float time);
  void SweepLeg(detail::TweenRecord& sequence, int leg, float from, float to);
  void SweepTimeline(detail::TweenRecord& sequence, float from, float to, bool inclusive);
  void ApplyProperty(detail::TweenRecord& record, int leg, float fraction);
  void Kill(detail::TweenRecord& record, bool complete);
  static void Fire(TweenCallback& callback);
  void Recycle();

  // --- sequences (TweenSequencing.cpp)
  void AddToSequence(detail::TweenRecord& sequence, float at, detail::TweenRecord& child, bool setInsertTime);
  void AddCallback(detail::TweenRecord& sequence, float at, TweenCallback&& callback);

  Scene& _scene;
  detail::LifeTable::Id _life;  // lets stale handles tell that the manager itself is gone
  std::vector<std::unique_ptr<Chunk>> _chunks;
  std::vector<std::uint32_t> _free;
  std::vector<Entry> _active;  // creation order; nested and killed entries are dropped by Recycle
  bool _inPass = false;
};

// --- shortcuts through the node's scene --------------------------------------------------------
namespace Tweens {
TweenManager& Of(Scene& scene);
inline Tween MoveX(Node& node, float end, float duration) {
  return Of(node.GetScene()).MoveX(node, end, duration);
}
inline Tween MoveY(Node& node, float end, float duration) {
  return Of(node.GetScene()).MoveY(node, end, duration);
}
inline Tween MoveZ(Node& node, float end, float duration) {
  return Of(node.GetScene()).MoveZ(node, end, duration);
}
inline Tween LocalMoveX(Node& node, float end, float duration) {
  return Of(node.GetScene()).LocalMoveX(node, end, duration);
}
inline Tween LocalMoveY(Node& node, float end, float duration) {
  return Of(node.GetScene()).LocalMoveY(node, end, duration);
}
inline Tween LocalMoveZ(Node& node, float end, float duration) {
  return Of(node.GetScene()).LocalMoveZ(node, end, duration);
}
inline Tween Move(Node& node, const glm::vec3& end, float duration) {
  return Of(node.GetScene()).Move(node, end, duration);
}
inline Tween LocalMove(Node& node, const glm::vec3& end, float duration) {
  return Of(node.GetScene()).LocalMove(node, end, duration);
}
inline Tween Rotate(Node& node, const glm::vec3& endDegrees, float duration) {
  return Of(node.GetScene()).Rotate(node, endDegrees, duration);
}
inline Tween LocalRotate(Node& node, const glm::vec3& endDegrees, float duration) {
  return Of(node.GetScene()).LocalRotate(node, endDegrees, duration);
}
inline Tween LocalScale(Node& node, const glm::vec3& end, float duration) {
  return Of(node.GetScene()).LocalScale(node, end, duration);
}
inline Tween To(Scene& scene, FloatGetter getter, FloatSetter setter, float end, float duration,
                Node* owner = nullptr) {
  return Of(scene).To(std::move(getter), std::move(setter), end, duration, owner);
}
inline Sequence CreateSequence(Scene& scene) { return Of(scene).CreateSequence(); }
inline int Kill(const Node& node, bool complete = false) {
  return Of(node.GetScene()).KillAll(node, complete);
}
}  // namespace Tweens

}  // namespace Engine
