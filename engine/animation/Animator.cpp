// The animator's parameters, queries, event handlers and lifecycle. The state machine's
// evaluation is in AnimatorEvaluation.cpp.
#include "engine/animation/Animator.h"

#include <algorithm>
#include <string>

#include "engine/animation/AnimationPose.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace Engine {

// Stands above ReadFields because a specialisation has to be declared before the first use that
// would instantiate the template.
template <>
struct Assets::EnumNames<Animator::UpdateMode> {
  static constexpr EnumName<Animator::UpdateMode> kTable[] = {
      {"normal", Animator::UpdateMode::Normal}, {"unscaledTime", Animator::UpdateMode::UnscaledTime}};
};

namespace {
// The article is part of the text so that ParameterIndex can log "is an int, not a float". The
// final "?" is reached only by a value outside the enum.
const char* TypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "a float";
    case AnimatorParameterType::Int:
      return "an int";
    case AnimatorParameterType::Bool:
      return "a bool";
    case AnimatorParameterType::Trigger:
      return "a trigger";
  }
  return "?";
}
}  // namespace

Animator::Animator() : _pose(std::make_unique<AnimationPose>()) {}

// Delegating to the default constructor creates _pose first, before SetController can reach a
// Rebind that uses it.
Animator::Animator(std::shared_ptr<const AnimatorController> controller) : Animator() {
  SetController(std::move(controller));
}

// Defined here because the header only forward-declares AnimationPose, and destroying the
// unique_ptr needs the complete type.
Animator::~Animator() = default;

void Animator::ReadFields(Assets::FieldReader& fields) {
  std::shared_ptr<const AnimatorController> controller;
  // SetController runs only when Read reports success; otherwise the present controller and its
  // playback stay untouched.
  if (fields.Read("controller", controller)) SetController(std::move(controller));
  fields.Read("speed", speed);
  fields.Read("updateMode", updateMode);
}

// --- controller and playback state ----------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // A controller that is not finalized is treated like null: the animator ends up with none at all
  // and does not fall back to its previous one.
  if (controller && !controller->IsFinalized()) {
    Log::Error("Animator: controller \"" + controller->name +
               "\" was not finalized (call Finalize); ignored");
    controller = nullptr;
  }
  _controller = std::move(controller);
  ++_epoch;
  InstantiateBehaviours();
  const std::size_t parameterCount = _controller ? _controller->parameters.size() : 0;
  const std::size_t layerCount = _controller ? _controller->layers.size() : 0;
  // The arrays are sized before ResetToEntry, which loops over them and indexes the controller's
  // parameters and layers in parallel. Without a controller they become empty, so LayerCount() is
  // 0 and the state queries return empty infos.
  _values.assign(parameterCount, ParameterValue{0.0f});
  _consumed.assign(parameterCount, 0);
  _layers.assign(layerCount, LayerState());
  _sweeps.clear();
  _sweeps.reserve(layerCount * 2);
  _bound = false;
  ResetToEntry();
  // Before the component has awoken, binding is left to OnEnable, which sees _bound as false. Once
  // awoken it happens at once, as OnEnable may not run again for this controller.
  if (_controller && IsAwoken()) Rebind();
}

// Builds one flat list in the order layer, state, definition. If the first three states have 2, 0
// and 1 definitions, the third state's behaviour has index 2.
void Animator::InstantiateBehaviours() {
  _behaviours.clear();
  if (!_controller) return;
  _behaviours.reserve(static_cast<std::size_t>(_controller->BehaviourCount()));
  for (const AnimatorLayer& layer : _controller->layers)
    for (const AnimatorState& state : layer.states)
      for (const BehaviourDefinition& definition : state.behaviours) {
        std::unique_ptr<StateMachineBehaviour> behaviour = definition.create ? definition.create() : nullptr;
        // The plain base instance stands in when there is no factory or the factory returns null;
        // skipping the entry would shift every later behaviour by one.
        if (!behaviour) behaviour = std::make_unique<StateMachineBehaviour>();  // keeps the indices aligned
        _behaviours.push_back(std::move(behaviour));
      }
}

// Restarts playback without calling any behaviour. The epoch is bumped even without a controller,
// so an evaluation in progress can tell that its state is stale.
void Animator::ResetToEntry() {
  ++_epoch;
  if (!_controller) return;
  for (std::size_t i = 0; i < _values.size(); ++i) {
    const AnimatorParameter& parameter = _controller->parameters[i];
    // Each value is a union, so the member written has to match the parameter's type; the setters
    // and getters rely on the same pairing. Triggers have no default and start unset.
    switch (parameter.type) {
      case AnimatorParameterType::Float:
        _values[i].f = parameter.defaultFloat;
        break;
      case AnimatorParameterType::Int:
        _values[i].i = parameter.defaultInt;
        break;
      case AnimatorParameterType::Bool:
        _values[i].b = parameter.defaultBool;
        break;
      case AnimatorParameterType::Trigger:
        _values[i].b = false;
        break;
    }
  }
  std::fill(_consumed.begin(), _consumed.end(), 0);
  for (std::size_t l = 0; l < _layers.size(); ++l) {
    // A fresh LayerState also drops a running transition and a Play request that has not been
    // carried out yet.
    _layers[l] = LayerState();
    _layers[l].state = _controller->layers[l].entry;
  }
}

void Animator::Rebind() {
  if (!_controller) return;
  _pose->Bind(GetNode(), *_controller);
  _bound = true;
}

void Animator::OnEnable() {
  // _bound survives disabling, so enabling again keeps the defaults read at the last bind and does
  // not take over the pose the node was left in.
  if (_controller && !_bound) Rebind();
  ResetToEntry();
  _system = &GetScene().GetOrAddSystem<AnimationSystem>();
  _system->Add(*this);
}

void Animator::OnDisable() {
  ++_epoch;  // an evaluation in flight (this was switched off by a callback) stops
  // _system is still null if the animator was never enabled. A repeated Remove is harmless, since
  // the slot is -1 after the first.
  if (_system) _system->Remove(*this);
}

void Animator::OnDestroy() { _handlers.clear(); }

// --- parameters -----------------------------------------------------------------------------

int Animator::ParameterIndex(std::int32_t hash, AnimatorParameterType type, const char* operation) const {
  // Shared lookup of the parameter accessors: returns an index that fits both the controller's
  // parameters and _values, or -1 after logging why. `operation` is the caller's name for the
  // message.
  if (!_controller) {
    Log::Warning(std::string("Animator on \"") + GetNode().Name() + "\": " + operation +
                 " without a controller");
    return -1;
  }
  const int index = _controller->FindParameter(hash);
  if (index < 0) {
    Log::Warning(std::string("Animator on \"") + GetNode().Name() + "\": " + operation + ": controller \"" +
                 _controller->name + "\" has no parameter with hash " + std::to_string(hash));
    return -1;
  }
  const AnimatorParameter& parameter = _controller->parameters[static_cast<std::size_t>(index)];
  // The exact type match lets callers touch a union member without a further check. SetFloat on an
  // int parameter ends here with a warning, and no conversion takes place.
  if (parameter.type != type) {
    Log::Warning(std::string("Animator on \"") + GetNode().Name() + "\": " + operation + ": parameter \"" +
                 parameter.name + "\" is " + TypeName(parameter.type) + ", not " + TypeName(type));
    return -1;
  }
  return index;
}

void Animator::SetTrigger(std::int32_t hash) {
  if (const int i = ParameterIndex(hash, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0)
    _values[i].b = true;
}

void Animator::ResetTrigger(std::int32_t hash) {
  if (const int i = ParameterIndex(hash, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0)
    _values[i].b = false;
}

// Goes through the controller's types because a stored value does not know its own; clearing `b`
// on a float or int would damage that value.
void Animator::ResetAllTriggers() {
  if (!_controller) return;
  for (std::size_t i = 0; i < _values.size(); ++i)
    if (_controller->parameters[i].type == AnimatorParameterType::Trigger) _values[i].b = false;
}

bool Animator::IsTriggerSet(std::int32_t hash) const {
  const int i = ParameterIndex(hash, AnimatorParameterType::Trigger, "IsTriggerSet");
  // An unknown trigger reads as unset. The index test comes first so that -1 is never used on
  // _values.
  return i >= 0 && _values[i].b;
}

void Animator::SetFloat(std::int32_t hash, float value) {
  if (const int i = ParameterIndex(hash, AnimatorParameterType::Float, "SetFloat"); i >= 0)
    _values[i].f = value;
}

float Animator::GetFloat(std::int32_t hash) const {
  const int i = ParameterIndex(hash, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? _values[i].f : 0.0f;
}

void Animator::SetBool(std::int32_t hash, bool value) {
  if (const int i = ParameterIndex(hash, AnimatorParameterType::Bool, "SetBool"); i >= 0)
    _values[i].b = value;
}

bool Animator::GetBool(std::int32_t hash) const {
  const int i = ParameterIndex(hash, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && _values[i].b;
}

void Animator::SetInteger(std::int32_t hash, int value) {
  if (const int i = ParameterIndex(hash, AnimatorParameterType::Int, "SetInteger"); i >= 0)
    _values[i].i = value;
}

int Animator::GetInteger(std::int32_t hash) const {
  const int i = ParameterIndex(hash, AnimatorParameterType::Int, "GetInteger");
  return i >= 0 ? _values[i].i : 0;
}

std::span<const AnimatorParameter> Animator::Parameters() const {
  if (!_controller) return {};
  return _controller->parameters;
}

// --- states ---------------------------------------------------------------------------------

void Animator::Play(std::int32_t stateHash, int layer, float normalizedTime) {
  if (!_controller) {
    Log::Warning("Animator on \"" + GetNode().Name() + "\": Play without a controller");
    return;
  }
  // Stays -1 if the controller has no layers, as the search loop then never runs.
  int state = -1;
  if (layer < 0) {
    // The parameter itself is the loop variable, so after a hit `layer` names the layer to play
    // in. A failed search over 3 layers leaves it at 3, which selects the "in any layer" wording
    // below.
    for (layer = 0; layer < LayerCount(); ++layer)
      if ((state = _controller->FindState(layer, stateHash)) >= 0) break;
  } else {
    state = _controller->FindState(layer, stateHash);
  }
  if (state < 0) {
    Log::Warning("Animator on \"" + GetNode().Name() + "\": Play: no state with hash " +
                 std::to_string(stateHash) +
                 (layer >= 0 && layer < LayerCount() ? " in layer " + std::to_string(layer)
                                                     : std::string(" in any layer")));
    return;
  }
  // Only the request is stored; state and time stay as they are, so the queries keep reporting the
  // old state for now.
  LayerState& playback = _layers[static_cast<std::size_t>(layer)];
  if (playback.playRequested) return;  // the first request before an evaluation wins
  playback.playRequested = true;
  playback.playState = state;
  // Negative start times become 0 but there is no upper limit: for a looping clip, 2.5 means
  // halfway through its third pass.
  playback.playTime = std::max(normalizedTime, 0.0f);
}

// Checks the layer but not the state index, so callers must pass one that is valid for that layer.
AnimatorStateInfo Animator::InfoOf(int layer, int state, float normalizedTime) const {
  AnimatorStateInfo info;
  if (!_controller || layer < 0 || layer >= LayerCount()) return info;
  const AnimatorState& data =
      _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  info.fullPathHash = data.fullPathHash;
  info.shortNameHash = data.shortNameHash;
  info.normalizedTime = normalizedTime;
  info.length = data.Length();
  info.speed = data.EffectiveSpeed();
  info.loop = data.clip && data.clip->loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return {};
  const LayerState& playback = _layers[static_cast<std::size_t>(layer)];
  return InfoOf(layer, playback.state, playback.time);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return {};
  const LayerState& playback = _layers[static_cast<std::size_t>(layer)];
  // Outside a transition the destination index is normally -1, which would become a huge index in
  // InfoOf. This return has to come before that call.
  if (!playback.inTransition) return {};
  return InfoOf(layer, playback.transition, playback.nextTime);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < LayerCount() && _layers[static_cast<std::size_t>(layer)].inTransition;
}

int Animator::LayerCount() const { return static_cast<int>(_layers.size()); }

// --- event handlers -------------------------------------------------------------------------

Animator::HandlerId Animator::AddEventHandler(std::string_view function, AnimationEventHandler handler,
                                              const Component* owner) {
  // Each handler has its own heap allocation, so the function being run by Dispatch stays in place
  // when a handler adds another and the vector grows.
  Handler& entry = *_handlers.emplace_back(std::make_unique<Handler>());
  entry.hash = StringToHash(function);
  entry.id = _nextHandlerId++;
  // Stored separately because an empty weak reference cannot tell a handler that never had an
  // owner from one whose owner is gone. Dispatch calls the former and skips the latter.
  entry.hasOwner = owner != nullptr;
  entry.owner = Weak<Component>(const_cast<Component*>(owner));
  entry.call = std::move(handler);
  return entry.id;
}

// Ids are unique, so the search ends at the first match; an unknown id does nothing. Returning
// right after the erase also avoids going on with shifted indices.
void Animator::RemoveEventHandler(HandlerId id) {
  for (std::size_t i = 0; i < _handlers.size(); ++i)
    if (_handlers[i]->id == id) {
      if (_dispatching) {
        _handlers[i]->removed = true;  // it may be the one running: erased after the dispatch
        _handlersHaveHoles = true;
      } else {
        _handlers.erase(_handlers.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
}

void Animator::RemoveEventHandlers(const Component* owner) {
  for (auto& handler : _handlers)
    if (handler->hasOwner && handler->owner == owner) {
      handler->removed = true;
      _handlersHaveHoles = true;
    }
  // During a dispatch the marked entries stay in the vector, and the outermost Dispatch erases
  // them.
  if (!_dispatching) {
    std::erase_if(_handlers, [](const auto& handler) { return handler->removed; });
    _handlersHaveHoles = false;
  }
}

void Animator::Dispatch(const AnimationEvent& event) {
  // A counter and not a flag: if a handler causes a nested dispatch, the inner one ends at 1 and
  // erases nothing, so the outer loop's indices still fit.
  ++_dispatching;
  bool received = false;
  const std::size_t count = _handlers.size();  // handlers added by a handler wait for the next event
  for (std::size_t i = 0; i < count; ++i) {
    Handler& handler = *_handlers[i];
    // `removed` is tested at each handler's turn, so one that an earlier handler removed for the
    // same event is no longer called.
    if (handler.hash != event.functionHash || handler.removed || !handler.call) continue;
    if (handler.hasOwner && !handler.owner) continue;
    received = true;
    AnimationEventHandler& call = handler.call;
    call(event);
  }
  if (--_dispatching == 0 && _handlersHaveHoles) {
    std::erase_if(_handlers, [](const auto& handler) { return handler->removed; });
    _handlersHaveHoles = false;
  }
  // Handlers skipped because their owner is gone do not count as receivers, so the warning can
  // appear although one was registered. It comes once per function hash for this animator, and
  // changing the controller does not reset that.
  if (!received &&
      std::find(_warnedEvents.begin(), _warnedEvents.end(), event.functionHash) == _warnedEvents.end()) {
    _warnedEvents.push_back(event.functionHash);
    Log::Warning("Animator on \"" + GetNode().Name() + "\": clip event \"" + event.function +
                 "\" has no handler on this node");
  }
}

}  // namespace Engine
