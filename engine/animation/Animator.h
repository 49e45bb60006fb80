#pragma once
// Plays an AnimatorController on its node: parameters, one state per layer with transitions
// and cross-fades, state behaviour callbacks, clip events and poses of the nodes below.
// Evaluated once per frame by the scene's AnimationSystem (FrameStage::Animation, after
// routines and before LateUpdate), by the scaled frame delta times `speed`.
//
// Parameters written in Update or routines act in the same frame's evaluation; written in
// LateUpdate or in behaviour callbacks, in the next one. A trigger stays set until a
// transition that uses it fires (then it is cleared once every layer was evaluated) or it is
// reset. Play() is a request too: queries report the old state until the next evaluation.
//
// Disabled (component or node): no evaluation, callbacks, events or poses; parameters can
// still be written. Enabling again starts over: every layer in its entry state, every
// parameter at its default (pooled objects rely on this).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine {

namespace Assets {
class FieldReader;
}
class AnimationPose;
class AnimationSystem;

using AnimationEventHandler = std::function<void(const AnimationEvent&)>;

class Animator : public Component {
 public:
  enum class UpdateMode : std::uint8_t { Normal, UnscaledTime };

  Animator();
  explicit Animator(std::shared_ptr<const AnimatorController> controller);
  ~Animator() override;

  // Authored fields: "controller" (asset path), "speed", "updateMode" ("normal", "unscaledTime").
  void ReadFields(Assets::FieldReader& fields);

  // Replaces the controller (finalizing a code-built one if needed) and starts over in the
  // entry states with default parameters and new behaviour instances.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

  // Multiplies the evaluation's delta.
  float speed = 1.0f;
  UpdateMode updateMode = UpdateMode::Normal;

  // --- parameters (by StringToHash of the name, or by name). Unknown names and wrong types
  // are logged and ignored; getters then return the type's zero.
  void SetTrigger(std::int32_t hash);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(std::int32_t hash);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetAllTriggers();
  bool IsTriggerSet(std::int32_t hash) const;
  void SetFloat(std::int32_t hash, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  float GetFloat(std::int32_t hash) const;
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  void SetBool(std::int32_t hash, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  bool GetBool(std::int32_t hash) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  void SetInteger(std::int32_t hash, int value);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  int GetInteger(std::int32_t hash) const;
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  // Names, hashes, types and defaults, in the controller's order (empty without one).
  std::span<const AnimatorParameter> Parameters() const;

  // --- states
  // Jumps (no blend) to the state named by `stateHash` (short name or "Layer.State") at the
  // next evaluation; the old state's exit and the new state's enter run there. layer -1:
  // the first layer with such a state. The first request before an evaluation wins.
  void Play(std::int32_t stateHash, int layer = 0, float normalizedTime = 0.0f);
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f) {
    Play(StringToHash(stateName), layer, normalizedTime);
  }
  // During a transition: the source state (its time keeps running).
  AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
  // The destination during a transition, else an empty info (all zero).
  AnimatorStateInfo GetNextStateInfo(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  int LayerCount() const;

  // --- behaviours: this animator's instances, in the controller's order
  template <typename T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> found;
    for (const auto& behaviour : _behaviours)
      if (auto* typed = dynamic_cast<T*>(behaviour.get())) found.push_back(typed);
    return found;
  }
  template <typename T>
  T* GetBehaviour() const {
    for (const auto& behaviour : _behaviours)
      if (auto* typed = dynamic_cast<T*>(behaviour.get())) return typed;
    return nullptr;
  }

  // --- clip events call handlers registered by name. With an `owner`, the handler is
  // skipped once the owner's node is gone; components register in Awake and call
  // RemoveEventHandlers(this) in OnDestroy.
  using HandlerId = std::uint32_t;
  HandlerId AddEventHandler(std::string_view function, AnimationEventHandler handler,
                            const Component* owner = nullptr);
  template <typename F>
  requires(std::is_invocable_v<F&> && !std::is_invocable_v<F&, const AnimationEvent&>) HandlerId
      AddEventHandler(std::string_view function, F callable, const Component* owner = nullptr) {
    return AddEventHandler(
        function, AnimationEventHandler([callable = std::move(callable)](const AnimationEvent&) mutable {
          callable();
        }),
        owner);
  }
  template <typename T>
  HandlerId AddEventHandler(std::string_view function, T* owner, void (T::*method)()) {
    return AddEventHandler(
        function, [owner, method](const AnimationEvent&) { (owner->*method)(); }, owner);
  }
  template <typename T>
  HandlerId AddEventHandler(std::string_view function, T* owner, void (T::*method)(const AnimationEvent&)) {
    return AddEventHandler(
        function, [owner, method](const AnimationEvent& event) { (owner->*method)(event); }, owner);
  }
  void RemoveEventHandler(HandlerId id);
  void RemoveEventHandlers(const Component* owner);

  // Re-resolves the nodes the clips pose (after the node tree below changed shape).
  void Rebind();

  // One evaluation by `delta` seconds (the AnimationSystem calls it; tests may too).
  void Evaluate(float delta);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AnimationSystem;

  union ParameterValue {
    float f;
    int i;
    bool b;
  };

  // One layer's playback.
  struct LayerState {
    int state = 0;
    float time = 0.0f;       // normalized
    bool entered = false;    // the state got its enter callback
    bool freshStart = true;  // the state started at time 0: an event at 0 fires on its first advance
    bool inTransition = false;
    int transition = -1;  // destination state while in transition
    float nextTime = 0.0f;
    bool nextFreshStart = false;
    float transitionElapsed = 0.0f;
    float transitionDuration = 0.0f;
    bool playRequested = false;
    int playState = 0;
    float playTime = 0.0f;
  };

  // A stretch of one state's clip swept by this evaluation, for its events.
  struct EventSweep {
    int layer, state;
    float from, to;
    bool inclusive;
  };

  struct Handler {
    std::int32_t hash = 0;
    HandlerId id = 0;
    bool hasOwner = false;
    bool removed = false;  // set during a dispatch; erased after it
    Weak<Component> owner;
    AnimationEventHandler call;
  };

  int ParameterIndex(std::int32_t hash, AnimatorParameterType type, const char* operation) const;
  void ResetToEntry();
  void InstantiateBehaviours();
  AnimatorStateInfo InfoOf(int layer, int state, float normalizedTime) const;
  void EvaluateLayer(int layer, float delta);
  int ChooseTransition(int layer, float previousTime, float time, const AnimatorTransition** chosen) const;
  bool ConditionsHold(const AnimatorTransition& transition) const;
  float Advance(const AnimatorState& state, float time, float delta) const;
  void QueueEvents(int layer, int state, float from, float to, bool inclusive);
  void FireQueuedEvents();
  void Dispatch(const AnimationEvent& event);
  // Runs the callbacks of state `state` of `layer`; false when the evaluation must stop (a
  // callback disabled this animator or changed its controller).
  enum class Callback { Enter, Update, Exit };
  bool Notify(Callback callback, int layer, int state, float normalizedTime);

  std::shared_ptr<const AnimatorController> _controller;
  std::vector<ParameterValue> _values;
  std::vector<std::uint8_t> _consumed;  // triggers consumed this evaluation
  std::vector<LayerState> _layers;
  std::vector<std::unique_ptr<StateMachineBehaviour>> _behaviours;
  std::unique_ptr<AnimationPose> _pose;
  std::vector<EventSweep> _sweeps;
  std::vector<std::unique_ptr<Handler>> _handlers;  // stable: a handler may add handlers while it runs
  std::vector<std::int32_t> _warnedEvents;          // events without a handler, reported once each
  HandlerId _nextHandlerId = 1;
  int _dispatching = 0;
  bool _handlersHaveHoles = false;
  std::uint32_t _epoch = 0;  // bumped when playback starts over; stops an evaluation in flight
  bool _bound = false;
  AnimationSystem* _system = nullptr;
  int _systemSlot = -1;
};

}  // namespace Engine
