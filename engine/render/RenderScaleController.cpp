#include "engine/render/RenderScaleController.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void RenderScaleController::SetBudget(float budget, float lateAfter) {
  const float newBudget = budget > 0.0f ? budget : _budget;
  const float newLateAfter = std::max(lateAfter > 0.0f ? lateAfter : _lateAfter, newBudget);
  if (newBudget == _budget && newLateAfter == _lateAfter) return;
  _budget = newBudget;
  _lateAfter = newLateAfter;
  // The window's frames were judged by the old measure.
  Restart();
}

void RenderScaleController::Fix(float scale) {
  _adapts = false;
  _fixed = std::clamp(std::isfinite(scale) ? scale : 1.0f, kSteps.back(), kSteps.front());
}

void RenderScaleController::Adapt() {
  const float current = Scale();
  _adapts = true;
  _step = kSteps.size() - 1;
  for (std::size_t i = 0; i < kSteps.size(); ++i)
    if (kSteps[i] <= current + 1e-4f) {
      _step = i;
      break;
    }
  _sinceRaise = -1;
  Restart();
}

void RenderScaleController::Restart() {
  _lowerOnTrial = false;  // frames from now on cannot be held against those before
  _recentCount = 0;
  _next = 0;
  _late = 0;
  _framesAtStep = 0;
  _calmFrames = 0;
}

void RenderScaleController::ChangeStep(std::size_t step) {
  _step = step;
  Restart();
}

bool RenderScaleController::HasRoom() const {
  const float now = kSteps[_step], next = kSteps[_step - 1];
  // The part of a frame that grows with its pixels is not known; all of it is assumed to.
  const float growth = (next * next) / (now * now);
  const float slowest = *std::max_element(_recent.begin(), _recent.begin() + _recentCount);
  return slowest * growth <= _budget * kRoomShare;
}

// The median rather than the mean: the hitches that come with a change (a level being built,
// a program compiled on first use) must not make a step look as if it paid.
float RenderScaleController::MedianFrame() const {
  if (_recentCount == 0) return 0.0f;
  std::array<float, kWindow> sorted = _recent;
  const auto middle = sorted.begin() + _recentCount / 2;
  std::nth_element(sorted.begin(), middle, sorted.begin() + _recentCount);
  return *middle;
}

bool RenderScaleController::JudgeStepDown() {
  if (!_lowerOnTrial || _recentCount < kWindow) return false;
  _lowerOnTrial = false;
  if (MedianFrame() < _medianBeforeLower * kPayShare) {
    _lowerWait = kFirstTryFrames;
    return false;
  }
  // As slow as before at fewer pixels: the pixels were not what made frames late.
  _lowerBlocked = _lowerWait;
  _lowerWait = std::min(_lowerWait * 2, kLastTryFrames);
  ChangeStep(_step - 1);
  return true;
}

bool RenderScaleController::AddFrame(float seconds) {
  if (!_adapts || !(seconds > 0.0f) || !std::isfinite(seconds)) return false;
  ++_framesAtStep;
  if (_lowerBlocked > 0) --_lowerBlocked;
  if (_sinceRaise >= 0 && ++_sinceRaise > kTrialFrames) {
    // The step up held: the next one may come from measured room again, and soon.
    _sinceRaise = -1;
    _tryFrames = kFirstTryFrames;
    _tryFailed = false;
  }
  if (_framesAtStep <= kSettleFrames) return false;

  if (_recentCount == kWindow)
    _late -= IsLate(_recent[_next]);
  else
    ++_recentCount;
  _recent[_next] = seconds;
  _next = (_next + 1) % kWindow;
  _late += IsLate(seconds);
  // One late frame in the window is a hitch, not a lack of time.
  _calmFrames = _late > 1 ? 0 : _calmFrames + 1;

  if (JudgeStepDown()) return true;
  if (_late >= kLateToLower) {
    if (_step + 1 >= kSteps.size() || _lowerOnTrial || _lowerBlocked > 0) return false;
    if (_sinceRaise >= 0) {
      _tryFrames = std::min(_tryFrames * 2, kLastTryFrames);
      _tryFailed = true;
      _sinceRaise = -1;
    }
    _medianBeforeLower = MedianFrame();
    ChangeStep(_step + 1);
    _lowerOnTrial = true;
    return true;
  }
  if (_step == 0) return false;
  const bool measuredRoom =
      !_tryFailed && _recentCount == kWindow && _framesAtStep - kSettleFrames >= kRoomFrames && HasRoom();
  if (!measuredRoom && _calmFrames < _tryFrames) return false;
  ChangeStep(_step - 1);
  _sinceRaise = 0;
  return true;
}

}  // namespace Engine
