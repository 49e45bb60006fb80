#pragma once
// Steps one scene through frames in a fixed order:
//   time → input → pending Start → fixed steps (FixedUpdate, physics and contacts) →
//   Update → tweens → routines → animators → LateUpdate → rope → particles →
//   deferred destruction → overlay (UI) → render.
// The desktop runner feeds it measured frame times; tests and the headless runner step it by
// hand with a chosen delta.
namespace Engine {

class Scene;

class FrameLoop {
 public:
  // Resets Time: one loop drives the clock at a time.
  explicit FrameLoop(Scene& scene);

  // One frame after `realDelta` seconds of wall-clock time.
  void Step(float realDelta);
  // Convenience for tests: `frames` frames of `delta` each.
  void Run(int frames, float delta = 1.0f / 60.0f);

  int FixedStepsLastFrame() const { return _fixedStepsLastFrame; }

 private:
  void AdvanceTime(float realDelta);
  void RunFixedSteps();

  Scene& _scene;
  double _fixedAccumulator = 0.0;
  int _fixedStepsLastFrame = 0;
};

}  // namespace Engine
