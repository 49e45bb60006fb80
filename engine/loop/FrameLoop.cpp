#include "engine/loop/FrameLoop.h"

#include <algorithm>
#include <cmath>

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
  if (Time::s_realignFixedSteps) {
    // Where the fixed steps of a freshly started loop stand on its third frame (two frames of
    // this delta before it): where the first run of a freshly started game stands, and so
    // where every shipped level was proven to be won.
    Time::s_realignFixedSteps = false;
    _fixedAccumulator = std::fmod(2.0 * Time::s_delta, static_cast<double>(Time::s_fixedDelta));
    Time::s_fixedTime = Time::s_time - Time::s_delta - _fixedAccumulator;
  }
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
