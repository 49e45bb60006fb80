/*
 * Builds an animator controller in code and turns its names into the indices and hashes that
 * playback uses. The Add methods append data and clear _finalized; a transition names its
 * destination and a condition holds a parameter hash, so either may refer to something declared
 * later, but a transition's source state must already exist. Finalize then checks the whole graph,
 * resolves those references, numbers the behaviours and collects the pose bindings, and sets
 * _finalized only when everything passed. Edits made through a returned reference or a public
 * vector leave that flag alone, so Finalize has to run after the last edit.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

namespace {

const char* TypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  // Reached only for a value outside the enumerators, which keeps the error text printable.
  return "?";
}

const char* ModeName(ConditionMode mode) {
  switch (mode) {
    case ConditionMode::If:
      return "if";
    case ConditionMode::IfNot:
      return "ifNot";
    case ConditionMode::Greater:
      return "greater";
    case ConditionMode::Less:
      return "less";
    case ConditionMode::Equals:
      return "equals";
    case ConditionMode::NotEqual:
      return "notEqual";
  }
  return "?";
}

// Decides which modes Finalize accepts for a parameter type. Animator::ConditionsHold relies on
// it: for a float it treats every mode but Greater as Less, and for a trigger it does not look at
// the mode at all. A mode added here needs a matching case there and in the text of ModesFor.
bool ModeFits(AnimatorParameterType type, ConditionMode mode) {
  switch (type) {
    case AnimatorParameterType::Trigger:
      return mode == ConditionMode::If;
    case AnimatorParameterType::Bool:
      return mode == ConditionMode::If || mode == ConditionMode::IfNot;
    case AnimatorParameterType::Float:
      return mode == ConditionMode::Greater || mode == ConditionMode::Less;
    case AnimatorParameterType::Int:
      return mode == ConditionMode::Greater || mode == ConditionMode::Less || mode == ConditionMode::Equals ||
             mode == ConditionMode::NotEqual;
  }
  return false;
}

const char* ModesFor(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Trigger:
      return "a trigger takes no mode (or \"if\")";
    case AnimatorParameterType::Bool:
      return "a bool takes \"if\" or \"ifNot\"";
    case AnimatorParameterType::Float:
      return "a float takes \"greater\" or \"less\"";
    case AnimatorParameterType::Int:
      return "an int takes \"greater\", \"less\", \"equals\" or \"notEqual\"";
  }
  return "";
}

}  // namespace

// --- transitions and states ---------------------------------------------------------------

AnimatorTransition& AnimatorTransition::When(std::string_view parameter, ConditionMode mode,
                                             float threshold) {
  // Only the hash of the name is kept, so the parameter may be declared later; Finalize turns it
  // into an index. Repeated calls append, and all the conditions must hold together.
  AnimatorCondition condition;
  condition.parameterHash = StringToHash(parameter);
  condition.mode = mode;
  condition.threshold = threshold;
  conditions.push_back(condition);
  return *this;
}

// Does not replace conditions: with both, the exit time has to be crossed in the same evaluation
// in which the conditions hold.
AnimatorTransition& AnimatorTransition::AtExitTime(float normalizedTime) {
  hasExitTime = true;
  exitTime = normalizedTime;
  return *this;
}

AnimatorTransition& AnimatorTransition::Over(float seconds) {
  duration = seconds;
  // Also switches the unit back to seconds, in case the duration was a fraction of the source
  // state's length before.
  fixedDuration = true;
  return *this;
}

float AnimatorState::Length() const {
  if (!clip || clip->length <= 0.0f) return 0.0f;
  const float rate = EffectiveSpeed();
  // A clip of 2 seconds at an effective speed of 2 lasts 1 second. At speed 0 the unscaled clip
  // length is returned, which avoids dividing by zero.
  return rate > 0.0f ? clip->length / rate : clip->length;
}

// --- building ---------------------------------------------------------------------------------

AnimatorParameter& AnimatorController::AddParameter(std::string parameterName, AnimatorParameterType type) {
  _finalized = false;
  // The returned reference points into the vector, so it is good only until the next parameter is
  // added.
  AnimatorParameter& parameter = parameters.emplace_back();
  // Hashed before the move below, which leaves parameterName with unspecified content.
  parameter.hash = StringToHash(parameterName);
  parameter.name = std::move(parameterName);
  parameter.type = type;
  return parameter;
}

AnimatorParameter& AnimatorController::AddFloat(std::string parameterName, float value) {
  AnimatorParameter& parameter = AddParameter(std::move(parameterName), AnimatorParameterType::Float);
  parameter.defaultFloat = value;
  return parameter;
}

AnimatorParameter& AnimatorController::AddInt(std::string parameterName, int value) {
  AnimatorParameter& parameter = AddParameter(std::move(parameterName), AnimatorParameterType::Int);
  parameter.defaultInt = value;
  return parameter;
}

AnimatorParameter& AnimatorController::AddBool(std::string parameterName, bool value) {
  AnimatorParameter& parameter = AddParameter(std::move(parameterName), AnimatorParameterType::Bool);
  parameter.defaultBool = value;
  return parameter;
}

AnimatorLayer& AnimatorController::AddLayer(std::string layerName) {
  _finalized = false;
  AnimatorLayer& layer = layers.emplace_back();
  layer.name = std::move(layerName);
  return layer;
}

// Returns the layer for building and creates the missing ones up to index, which must not be
// negative. On an empty controller, index 2 creates "Base Layer", "Layer 1" and "Layer 2".
AnimatorLayer& AnimatorController::Layer(int index) {
  _finalized = false;
  if (layers.empty()) AddLayer("Base Layer");
  while (static_cast<int>(layers.size()) <= index) AddLayer("Layer " + std::to_string(layers.size()));
  return layers[static_cast<std::size_t>(index)];
}

AnimatorState& AnimatorController::AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip,
                                            int layer) {
  // Adding another state to this layer can move its states, so finish with the returned reference
  // first.
  AnimatorState& state = Layer(layer).states.emplace_back();
  state.name = std::move(stateName);
  state.clip = std::move(clip);
  return state;
}

// Finds the source state by name at once, while the destination stays a name until Finalize. The
// first state called from gets the transition, at the end of its list, and so with the lowest
// priority so far.
AnimatorTransition& AnimatorController::AddTransition(std::string_view from, std::string to, int layer) {
  AnimatorLayer& target = Layer(layer);
  for (AnimatorState& state : target.states)
    if (state.name == from) {
      AnimatorTransition& transition = state.transitions.emplace_back();
      transition.destinationName = std::move(to);
      return transition;
    }
  // Programmer error in code-built controllers: keep going, Finalize reports it.
  Log::Error("AnimatorController: AddTransition from unknown state \"" + std::string(from) + "\"");
  static AnimatorTransition discarded;
  // Resets the shared dummy on each failed call, so that chained When or Over calls have something
  // to write to and do not pile up conditions from earlier failures.
  discarded = AnimatorTransition();
  return discarded;
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to, int layer) {
  AnimatorTransition& transition = Layer(layer).anyStateTransitions.emplace_back();
  transition.destinationName = std::move(to);
  return transition;
}

// --- lookups ----------------------------------------------------------------------------------

int AnimatorController::FindParameter(std::int32_t hash) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int layer, std::int32_t hash) const {
  // A layer out of range counts as not found, so callers can pass an unchecked index.
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  // Either hash matches, the short name or "layer.name". Both are filled in by Finalize, so a
  // lookup before that does not find a newly added state.
  const auto& states = layers[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].shortNameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindLayer(std::string_view layerName) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == layerName) return static_cast<int>(i);
  return -1;
}

// --- finalize ---------------------------------------------------------------------------------

std::string AnimatorController::Finalize(ControllerProblem* problemOut) {
  // Cleared first, so every early return below leaves the controller unfinalized, even if it had
  // been finalized before.
  _finalized = false;
  ControllerProblem problem;
  // Fills in the field and message; the indices in problem must already be set by the code around
  // the call. The message it returns is never empty, which is how callers tell failure from
  // success.
  auto fail = [&](std::string field, std::string message) {
    problem.field = std::move(field);
    problem.message = std::move(message);
    if (problemOut)
      *problemOut = problem;  // the caller reports it with its own context
    else
      Log::Error("AnimatorController \"" + name + "\": " + problem.message);
    return problem.message;
  };

  for (std::size_t i = 0; i < parameters.size(); ++i) {
    // Recomputed from the name, because parameters is public and may have been filled or renamed
    // without AddParameter.
    parameters[i].hash = StringToHash(parameters[i].name);
    // Compares with earlier entries only, so the later of two duplicates is the one reported.
    for (std::size_t j = 0; j < i; ++j)
      if (parameters[j].name == parameters[i].name) {
        problem.parameter = static_cast<int>(i);
        return fail("name", "parameter \"" + parameters[i].name + "\" is declared twice");
      }
  }
  if (layers.empty()) return fail("layers", "a controller needs at least one layer with a state");

  int behaviourCount = 0;
  for (std::size_t l = 0; l < layers.size(); ++l) {
    AnimatorLayer& layer = layers[l];
    // Drops the indices of the previous layer, so a problem of this layer itself is reported with
    // state, transition and condition at -1.
    problem = ControllerProblem();
    problem.layer = static_cast<int>(l);
    if (layer.states.empty()) return fail("states", "layer \"" + layer.name + "\" has no states");
    for (std::size_t i = 0; i < layers.size(); ++i)
      if (i < l && layers[i].name == layer.name)
        return fail("name", "layer \"" + layer.name + "\" is declared twice");

    // All names and hashes of the layer are settled before any transition is checked, since a
    // transition may lead to a state further down the list.
    for (std::size_t s = 0; s < layer.states.size(); ++s) {
      AnimatorState& state = layer.states[s];
      state.shortNameHash = StringToHash(state.name);
      state.fullPathHash = StringToHash(layer.name + "." + state.name);
      for (std::size_t k = 0; k < s; ++k)
        if (layer.states[k].name == state.name) {
          problem.state = static_cast<int>(s);
          return fail("name",
                      "state \"" + state.name + "\" is declared twice in layer \"" + layer.name + "\"");
        }
    }
    layer.entry = 0;
    if (!layer.entryName.empty()) {
      // -1 marks the name as not found yet; without an entryName the layer starts in state 0.
      layer.entry = -1;
      for (std::size_t s = 0; s < layer.states.size(); ++s)
        if (layer.states[s].name == layer.entryName) layer.entry = static_cast<int>(s);
      if (layer.entry < 0)
        return fail("entry",
                    "entry state \"" + layer.entryName + "\" is not a state of layer \"" + layer.name + "\"");
    }

    // Resolves and checks one list of transitions, and returns an empty string when all are fine.
    // It serves both the states' own lists and the any-state list, for which stateIndex is
    // kAnyState.
    auto checkTransitions = [&](std::vector<AnimatorTransition>& transitions, int stateIndex) -> std::string {
      for (std::size_t t = 0; t < transitions.size(); ++t) {
        AnimatorTransition& transition = transitions[t];
        problem.state = stateIndex;
        problem.transition = static_cast<int>(t);
        problem.condition = -1;
        // Reset so that an index from an earlier Finalize cannot hide a destination that has since
        // been renamed or removed.
        transition.destination = -1;
        for (std::size_t s = 0; s < layer.states.size(); ++s)
          if (layer.states[s].name == transition.destinationName)
            transition.destination = static_cast<int>(s);
        if (transition.destination < 0)
          return fail("to", "transition to unknown state \"" + transition.destinationName + "\" in layer \"" +
                                layer.name + "\"");
        // An empty condition list counts as holding, so without an exit time such a transition
        // would be taken as soon as it is looked at.
        if (!transition.hasExitTime && transition.conditions.empty())
          return fail("conditions", "a transition without exit time needs at least one condition");
        if (transition.hasExitTime && transition.exitTime < 0.0f)
          return fail("exitTime", "exit time must be >= 0");
        if (transition.duration < 0.0f) return fail("duration", "duration must be >= 0");
        if (transition.offset < 0.0f || transition.offset > 1.0f)
          return fail("offset", "offset must be within [0, 1]");
        for (std::size_t c = 0; c < transition.conditions.size(); ++c) {
          AnimatorCondition& condition = transition.conditions[c];
          problem.condition = static_cast<int>(c);
          // Playback uses this index directly on the parameter values, with no range check of its
          // own.
          condition.parameter = FindParameter(condition.parameterHash);
          if (condition.parameter < 0) return fail("parameter", "condition on an undeclared parameter");
          const AnimatorParameter& parameter = parameters[static_cast<std::size_t>(condition.parameter)];
          if (!ModeFits(parameter.type, condition.mode))
            return fail("mode", std::string("mode \"") + ModeName(condition.mode) + "\" does not apply to " +
                                    TypeName(parameter.type) + " parameter \"" + parameter.name +
                                    "\": " + ModesFor(parameter.type));
        }
      }
      return {};
    };

    for (std::size_t s = 0; s < layer.states.size(); ++s) {
      AnimatorState& state = layer.states[s];
      problem.state = static_cast<int>(s);
      // checkTransitions leaves the indices of the last transition it looked at, so they are
      // cleared before this state's own fields are checked.
      problem.transition = problem.condition = -1;
      if (state.speed < 0.0f) return fail("speed", "speed must be >= 0");
      if (std::string message = checkTransitions(state.transitions, static_cast<int>(s)); !message.empty())
        return message;
      // Behaviours are numbered through all layers in one sequence. If the first two states have 2
      // and 1 behaviours, the third starts at 3, and Animator::Notify adds the position within the
      // state to that.
      state.firstBehaviour = behaviourCount;
      behaviourCount += static_cast<int>(state.behaviours.size());
    }
    if (std::string message = checkTransitions(layer.anyStateTransitions, ControllerProblem::kAnyState);
        !message.empty())
      return message;

    // Pose bindings: one per (path, property) any clip of the layer drives.
    layer.bindings.clear();
    for (AnimatorState& state : layer.states) {
      // Cleared even for a state without a clip, so running Finalize again neither appends to old
      // entries nor keeps stale ones.
      state.curveBindings.clear();
      if (!state.clip) continue;
      for (const AnimationCurve& curve : state.clip->curves) {
        // Curves with the same path and property share one binding across all clips of the layer.
        int found = -1;
        for (std::size_t b = 0; b < layer.bindings.size(); ++b)
          if (layer.bindings[b].path == curve.path && layer.bindings[b].property == curve.property)
            found = static_cast<int>(b);
        if (found < 0) {
          found = static_cast<int>(layer.bindings.size());
          layer.bindings.push_back({curve.path, curve.property, 0});
        }
        // Merges the component bits, so the binding covers whatever any of its curves drives.
        layer.bindings[static_cast<std::size_t>(found)].components |= curve.components;
        // One entry per curve, in curve order, so curveBindings[i] belongs to clip->curves[i].
        state.curveBindings.push_back(found);
      }
    }
  }
  _behaviourCount = behaviourCount;
  _finalized = true;
  return {};
}

}  // namespace Engine
