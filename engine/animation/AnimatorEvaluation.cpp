// One evaluation of an animator: for every layer, apply a pending Play, advance the playing
// state (and the destination of a running transition), run the state behaviours' callbacks
// and start at most one transition; then clip events in time order; then the pose.
//
// Callback order across a transition: the source gets its update, then the destination's
// enter runs when the transition starts; the source's exit runs when it completes, before
// the destination's update. So enter(new) always precedes exit(old).
#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationPose.h"
#include "engine/animation/Animator.h"

namespace Engine {

namespace {

// Normalized time crosses the exit time in (previous, now]. Below 1 it recurs every loop
// (n + exitTime); from 1 on it is met once.
bool CrossesExitTime(float previous, float now, float exitTime) {
  // No progress means no crossing, so a paused state does not meet its exit time again on each
  // evaluation.
  if (!(now > previous)) return false;
  // With exit time 0.75, going from 1.7 to 1.8 gives floor(1.05) = 1 against floor(0.95) = 0, so
  // it is crossed in the second loop. An exit time of 0 is not met at the start, but first when
  // time reaches 1.
  if (exitTime < 1.0f) return std::floor(now - exitTime) > std::floor(previous - exitTime);
  // With exit time 1, the step from 0.9 to 1.0 meets it; the next step starts at 1.0 and no longer
  // does.
  return previous < exitTime && exitTime <= now;
}

// Events fired per evaluation and clip at most this many loops over (a tiny clip, a big delta).
constexpr int kMaxEventLoops = 16;

}  // namespace

// Returns the new normalized time without wrapping it: the whole part counts finished passes,
// which the exit times and events depend on.
float Animator::Advance(const AnimatorState& state, float time, float delta) const {
  // Written as a negated comparison so that zero, negative and NaN deltas all leave the time as it
  // is; states do not play backwards.
  if (!(delta > 0.0f)) return time;
  const float rate = state.EffectiveSpeed();
  if (!(rate > 0.0f)) return time;
  const float length = state.clip ? state.clip->length : 0.0f;
  // A state without length plays one whole pass per evaluation.
  if (length <= 0.0f) return time + 1.0f;
  // A 2 second clip at rate 1 gains 0.25 from a delta of 0.5.
  return time + delta * rate / length;
}

// Calls one callback on all behaviours of a state, in order. Returns false as soon as a callback
// has changed _epoch; the caller must then return at once, without touching the layer state or
// controller data it was working on.
bool Animator::Notify(Callback callback, int layer, int state, float normalizedTime) {
  const AnimatorState& data =
      _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  if (data.behaviours.empty()) return true;
  const std::uint32_t epoch = _epoch;
  const std::shared_ptr<const AnimatorController> keep = _controller;  // a callback may replace it
  // Taken once before the loop, so every behaviour gets the same info even if an earlier one
  // changes something.
  const AnimatorStateInfo info = InfoOf(layer, state, normalizedTime);
  for (std::size_t i = 0; i < data.behaviours.size(); ++i) {
    StateMachineBehaviour& behaviour = *_behaviours[static_cast<std::size_t>(data.firstBehaviour) + i];
    switch (callback) {
      case Callback::Enter:
        behaviour.OnStateEnter(*this, info, layer);
        break;
      case Callback::Update:
        behaviour.OnStateUpdate(*this, info, layer);
        break;
      case Callback::Exit:
        behaviour.OnStateExit(*this, info, layer);
        break;
    }
    if (_epoch != epoch) return false;
  }
  return true;
}

// Tests the conditions without clearing triggers; EvaluateLayer does that once a transition has
// been chosen. An empty list holds. The parameter indices must have been resolved by Finalize.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
  for (const AnimatorCondition& condition : transition.conditions) {
    const auto index = static_cast<std::size_t>(condition.parameter);
    const ParameterValue value = _values[index];
    switch (_controller->parameters[index].type) {
      case AnimatorParameterType::Trigger:
        // A trigger consumed by an earlier layer in this evaluation still counts here.
        if (!value.b && !_consumed[index]) return false;
        break;
      case AnimatorParameterType::Bool:
        // If needs true and IfNot needs false: with IfNot and a false value both sides are false,
        // so the condition holds.
        if (value.b != (condition.mode == ConditionMode::If)) return false;
        break;
      case AnimatorParameterType::Float:
        // Both comparisons are strict and negated, so a value equal to the threshold fails, and so
        // does NaN.
        if (condition.mode == ConditionMode::Greater ? !(value.f > condition.threshold)
                                                     : !(value.f < condition.threshold))
          return false;
        break;
      case AnimatorParameterType::Int: {
        const float v = static_cast<float>(value.i);
        // Greater and Less compare against the threshold as a float, while Equals and NotEqual
        // round it to the nearest integer first, so Equals with 2.6 matches the value 3.
        const bool holds = condition.mode == ConditionMode::Greater ? v > condition.threshold
                           : condition.mode == ConditionMode::Less  ? v < condition.threshold
                           : condition.mode == ConditionMode::Equals
                               ? value.i == static_cast<int>(std::lround(condition.threshold))
                               : value.i != static_cast<int>(std::lround(condition.threshold));
        if (!holds) return false;
        break;
      }
    }
  }
  return true;
}

// Returns the destination of the first eligible transition and points chosen at it, or returns -1
// and leaves chosen untouched. List order is the priority, with any-state transitions ahead of the
// state's own.
int Animator::ChooseTransition(int layer, float previousTime, float time,
                               const AnimatorTransition** chosen) const {
  const AnimatorLayer& data = _controller->layers[static_cast<std::size_t>(layer)];
  const int current = _layers[static_cast<std::size_t>(layer)].state;
  auto eligible = [&](const AnimatorTransition& transition) {
    // For any-state transitions too, the exit time is measured on the state now playing.
    if (transition.hasExitTime && !CrossesExitTime(previousTime, time, transition.exitTime)) return false;
    return ConditionsHold(transition);
  };
  for (const AnimatorTransition& transition : data.anyStateTransitions) {
    if (!transition.canTransitionToSelf && transition.destination == current) continue;
    if (eligible(transition)) {
      *chosen = &transition;
      return transition.destination;
    }
  }
  for (const AnimatorTransition& transition : data.states[static_cast<std::size_t>(current)].transitions)
    if (eligible(transition)) {
      *chosen = &transition;
      return transition.destination;
    }
  return -1;
}

// Only records the stretch of time a state has covered; the events fire after all layers have been
// evaluated, so their handlers do not run halfway through a layer.
void Animator::QueueEvents(int layer, int state, float from, float to, bool inclusive) {
  const AnimatorState& data =
      _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  if (!data.clip || data.clip->events.empty() || !(to > from)) return;
  _sweeps.push_back({layer, state, from, to, inclusive});
}

// Fires the events inside each recorded sweep. For a looping clip a sweep from 0.9 to 1.2 covers
// passes 0 and 1, so an event at 0.95 fires in the first and one at 0.1 fires at 1.1.
void Animator::FireQueuedEvents() {
  const std::uint32_t epoch = _epoch;
  const std::shared_ptr<const AnimatorController> keep = _controller;
  for (const EventSweep& sweep : _sweeps) {
    const AnimationClip& clip = *keep->layers[static_cast<std::size_t>(sweep.layer)]
                                     .states[static_cast<std::size_t>(sweep.state)]
                                     .clip;
    // Pass n covers normalized [n, n + 1]; a clip that does not loop has only pass 0.
    const int firstPass = std::max(0, static_cast<int>(std::floor(sweep.from)));
    int lastPass = clip.loop ? static_cast<int>(std::floor(sweep.to)) : 0;
    // A sweep from 0.5 to 40 stops after pass 16, and the events of later passes are dropped.
    lastPass = std::min(lastPass, firstPass + kMaxEventLoops);
    for (int pass = firstPass; pass <= lastPass; ++pass)
      for (const AnimationEvent& event : clip.events) {
        const float at = static_cast<float>(pass) + event.time;
        // The start is normally excluded, because the previous sweep ended there and has already
        // fired it. After a fresh start at 0 nothing has, so an event at time 0 needs the
        // inclusive test.
        const bool after = sweep.inclusive ? at >= sweep.from : at > sweep.from;
        if (!after || at > sweep.to) continue;
        Dispatch(event);
        // The handler may have changed what is being played, so the remaining sweeps are
        // abandoned.
        if (_epoch != epoch) return;
      }
  }
}

void Animator::Evaluate(float delta) {
  if (!_controller || _layers.empty() || !IsActiveAndEnabled()) return;
  // Scales everything below, including cross-fades: at speed 2 a fade of 0.4 seconds takes 0.2.
  delta *= speed;
  const std::uint32_t epoch = _epoch;
  // Keeps the controller alive through this call, since EvaluateLayer holds references into it
  // while callbacks run.
  const std::shared_ptr<const AnimatorController> keep = _controller;
  _sweeps.clear();
  for (int layer = 0; layer < LayerCount(); ++layer) {
    EvaluateLayer(layer, delta);
    if (_epoch != epoch) return;
  }
  // Not cleared per layer, because one trigger may start a transition in several layers during the
  // same evaluation.
  std::fill(_consumed.begin(), _consumed.end(), 0);
  FireQueuedEvents();
  if (_epoch != epoch) return;
  // The pose comes last, from the final state of each layer, so it already reflects jumps and
  // transitions made above.
  for (int layer = 0; layer < LayerCount(); ++layer) {
    const LayerState& playback = _layers[static_cast<std::size_t>(layer)];
    const auto& states = _controller->layers[static_cast<std::size_t>(layer)].states;
    const AnimatorState& from = states[static_cast<std::size_t>(playback.state)];
    if (playback.inTransition) {
      // With 0.1 of 0.4 seconds elapsed the destination weighs 0.25. A transition started in this
      // evaluation has weight 0.
      const float weight = playback.transitionDuration > 0.0f
                               ? playback.transitionElapsed / playback.transitionDuration
                               : 1.0f;
      _pose->Write(layer, from, playback.time, &states[static_cast<std::size_t>(playback.transition)],
                   playback.nextTime, weight);
    } else {
      _pose->Write(layer, from, playback.time, nullptr, 0.0f, 0.0f);
    }
  }
}

void Animator::EvaluateLayer(int layer, float delta) {
  LayerState& playback = _layers[static_cast<std::size_t>(layer)];
  const auto& states = _controller->layers[static_cast<std::size_t>(layer)].states;

  // A Play request is this layer's whole evaluation: a jump, no blend, no events skipped over.
  if (playback.playRequested) {
    playback.playRequested = false;
    // The old values are copied and the new state stored before any callback runs, so callbacks
    // already find the layer in its new state.
    const int old = playback.state;
    const float oldTime = playback.time;
    const bool oldEntered = playback.entered;
    const bool hadTransition = playback.inTransition;
    const int oldNext = playback.transition;
    const float oldNextTime = playback.nextTime;
    playback.state = playback.playState;
    playback.time = playback.playTime;
    playback.entered = true;
    // Events exactly at the start fire only when playing from 0; a jump to 0.5 skips one placed at
    // 0.5.
    playback.freshStart = playback.playTime == 0.0f;
    playback.inTransition = false;
    playback.transition = -1;
    if (!Notify(Callback::Enter, layer, playback.state, playback.time)) return;
    // A state that never got its enter, as when Play comes before the first evaluation, gets no
    // exit either.
    if (oldEntered && !Notify(Callback::Exit, layer, old, oldTime)) return;
    // The destination of the interrupted transition was entered when that transition began, so it
    // needs an exit as well.
    if (hadTransition) Notify(Callback::Exit, layer, oldNext, oldNextTime);
    return;
  }

  if (playback.inTransition) {
    // No interruption: the transition runs to its destination.
    const float previous = playback.time;
    playback.time = Advance(states[static_cast<std::size_t>(playback.state)], previous, delta);
    QueueEvents(layer, playback.state, previous, playback.time, playback.freshStart);
    playback.freshStart = false;
    const float previousNext = playback.nextTime;
    // The destination plays along during the fade, so when it takes over its time simply carries
    // on from nextTime.
    playback.nextTime = Advance(states[static_cast<std::size_t>(playback.transition)], previousNext, delta);
    QueueEvents(layer, playback.transition, previousNext, playback.nextTime, playback.nextFreshStart);
    playback.nextFreshStart = false;
    // Counted in seconds, unlike the normalized state times. With a duration of 0.1 and steps of
    // 0.04 the fade completes on the third step.
    playback.transitionElapsed += delta;
    if (playback.transitionElapsed >= playback.transitionDuration) {
      const int old = playback.state;
      const float oldTime = playback.time;
      playback.state = playback.transition;
      playback.time = playback.nextTime;
      playback.entered = true;
      playback.inTransition = false;
      playback.transition = -1;
      if (!Notify(Callback::Exit, layer, old, oldTime)) return;
      Notify(Callback::Update, layer, playback.state, playback.time);
    } else {
      if (!Notify(Callback::Update, layer, playback.state, playback.time)) return;
      Notify(Callback::Update, layer, playback.transition, playback.nextTime);
    }
    // No transition is chosen in this branch, even when the fade has just completed, so the next
    // one can start in the following evaluation at the earliest.
    return;
  }

  const AnimatorState& current = states[static_cast<std::size_t>(playback.state)];
  const float previous = playback.time;
  playback.time = Advance(current, previous, delta);
  QueueEvents(layer, playback.state, previous, playback.time, playback.freshStart);
  playback.freshStart = false;
  // The first evaluation sends enter in place of update, with the time already advanced, and can
  // still start a transition below.
  if (!playback.entered) {
    playback.entered = true;
    if (!Notify(Callback::Enter, layer, playback.state, playback.time)) return;
  } else if (!Notify(Callback::Update, layer, playback.state, playback.time)) {
    return;
  }

  const AnimatorTransition* chosen = nullptr;
  // Chosen after the callbacks, so parameters they set count in this evaluation.
  const int destination = ChooseTransition(layer, previous, playback.time, &chosen);
  if (destination < 0) return;
  // Consumed triggers are cleared now, so a callback below may set them again; later layers
  // of this evaluation still see them through _consumed.
  for (const AnimatorCondition& condition : chosen->conditions) {
    const auto index = static_cast<std::size_t>(condition.parameter);
    if (_controller->parameters[index].type != AnimatorParameterType::Trigger) continue;
    if (_values[index].b) _consumed[index] = 1;
    _values[index].b = false;
  }
  // A fraction of 0.25 on a source state lasting 2 seconds gives 0.5. A source without length
  // gives 0 and therefore an immediate switch.
  const float duration = chosen->fixedDuration ? chosen->duration : chosen->duration * current.Length();
  const float offset = chosen->offset;
  if (duration <= 0.0f) {
    // Copied first because the exit callback below needs the state and time that are overwritten
    // here.
    const int old = playback.state;
    const float oldTime = playback.time;
    playback.state = destination;
    playback.time = offset;
    playback.freshStart = offset == 0.0f;
    playback.entered = true;
    if (!Notify(Callback::Enter, layer, destination, offset)) return;
    Notify(Callback::Exit, layer, old, oldTime);
    return;
  }
  // The source remains the layer's state until the fade completes; both advance from the next
  // evaluation on.
  playback.inTransition = true;
  playback.transition = destination;
  playback.nextTime = offset;
  playback.nextFreshStart = offset == 0.0f;
  playback.transitionElapsed = 0.0f;
  playback.transitionDuration = duration;
  Notify(Callback::Enter, layer, destination, offset);
}

}  // namespace Engine
