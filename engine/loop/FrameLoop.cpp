/*
 * Advances the shared clock and drives the scene's stages. Step sets the clock first so that later
 * stages read this frame's delta, and RunFixedSteps splits that delta into equal steps, carrying
 * the remainder into the next frame.
 */
#include "engine/loop/FrameLoop.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Engine {

FrameLoop::FrameLoop(Scene& scene) : _scene(scene) { Time::Reset(); }

void FrameLoop::AdvanceTime(float realDelta) {
  // A long stall is cut to maximumDelta and a negative delta to 0, so time never runs backwards.
  const float clamped = std::clamp(realDelta, 0.0f, Time::maximumDelta);
  Time::s_frameCount++;
  Time::s_unscaledDelta = clamped;
  Time::s_unscaledTime += clamped;
  Time::s_delta = clamped * std::max(Time::timeScale, 0.0f);
  Time::s_time += Time::s_delta;
}

void FrameLoop::RunFixedSteps() {
  // Scaled time is added, so a time scale of 0 adds nothing. With a step of 0.02, a delta of 0.05
  // runs two steps and leaves 0.01.
  _fixedAccumulator += Time::s_delta;
  _fixedStepsLastFrame = 0;
  const double step = Time::s_fixedDelta;
  // A tiny tolerance keeps 0.02 + 0.02 + ... from missing a step to rounding.
  while (_fixedAccumulator + 1e-9 >= step) {
    _fixedAccumulator -= step;
    Time::s_fixedTime += step;
    Time::s_inFixedStep = true;
    _scene.RunFixedUpdate();
    _scene.RunStage(FrameStage::FixedStep);
    Time::s_inFixedStep = false;
    ++_fixedStepsLastFrame;
  }
}

void FrameLoop::Step(float realDelta) {
  AdvanceTime(realDelta);
  _scene.RunStage(FrameStage::Input);
  _scene.RunPendingStarts();
  RunFixedSteps();
  _scene.RunUpdate();
  _scene.RunStage(FrameStage::Tweens);
  _scene.Routines().ResumeDue();
  _scene.RunStage(FrameStage::Animation);
  _scene.RunLateUpdate();
  _scene.RunStage(FrameStage::Rope);
  _scene.RunStage(FrameStage::Particles);
  _scene.FlushDestroyed();
  _scene.RunStage(FrameStage::Overlay);
  _scene.RunStage(FrameStage::Render);
}

void FrameLoop::Run(int frames, float delta) {
  for (int i = 0; i < frames; ++i) Step(delta);
}

}  // namespace Engine
