/*
 * Turns JSON into animation clips and animator controllers, and reports authoring mistakes with
 * the JSON path where they occur. Each object is wrapped in a FieldReader that takes the known
 * fields and then checks for unknown keys. A controller's parameters are read before its layers,
 * because conditions look them up, and Finalize runs once the whole controller is in place. Inline
 * clips go through the same reader as clip assets. The code after a failed check relies on Fail
 * not returning.
 */
#include "engine/animation/AnimationAssets.h"

#include <algorithm>
#include <string>

#include "engine/animation/AnimationEnumNames.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"

namespace Engine {

using Assets::FieldReader;
using Assets::JsonPath;
using Assets::LoadContext;
using nlohmann::json;

namespace {

struct PropertyName {
  std::string_view name;
  CurveProperty property;
  // A bit mask with bit 0 for x, 1 for y and 2 for z. Properties with a single number, such as
  // alpha, use bit 0.
  std::uint8_t components;
  bool vector;  // keys hold [x, y, z]
};
// The one list of accepted property names: ReadCurve searches it and PropertyList prints it, so a
// new row reaches both. Masks must be non-zero, or ReadCurve's search for the lowest bit would not
// end. Rotation has no rows for single axes.
constexpr PropertyName kProperties[] = {
    {"localPosition", CurveProperty::LocalPosition, 0b111, true},
    {"localPosition.x", CurveProperty::LocalPosition, 0b001, false},
    {"localPosition.y", CurveProperty::LocalPosition, 0b010, false},
    {"localPosition.z", CurveProperty::LocalPosition, 0b100, false},
    {"localRotation", CurveProperty::LocalRotation, 0b111, true},
    {"localScale", CurveProperty::LocalScale, 0b111, true},
    {"localScale.x", CurveProperty::LocalScale, 0b001, false},
    {"localScale.y", CurveProperty::LocalScale, 0b010, false},
    {"localScale.z", CurveProperty::LocalScale, 0b100, false},
    {"active", CurveProperty::Active, 0b001, false},
    {"alpha", CurveProperty::Alpha, 0b001, false},
};

std::string PropertyList() {
  std::string names;
  for (const PropertyName& entry : kProperties)
    names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return names;
}

// Shortens std::to_string's six decimals for messages: 1.500000 becomes 1.5, and 10.000000 becomes
// "10." and then 10. The point stops the loop from eating zeros of the whole part.
std::string Number(float value) {
  std::string text = std::to_string(value);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// An array under `key`, or null when absent; anything but an array is an error.
const json* TakeArray(FieldReader& fields, std::string_view key, const JsonPath& where, bool required) {
  // Null comes back only for an absent optional field, so callers that pass `required` use the
  // result without a check.
  const json* value = fields.Take(key);
  if (!value) {
    if (required) fields.Fail(fields.Path(), "missing required field \"" + std::string(key) + "\"");
    return nullptr;
  }
  if (!value->is_array()) fields.Fail(where, "expected an array, found " + Assets::detail::Describe(*value));
  return value;
}

// Reads the property before the keys, since it decides whether a key holds a vector, a number or a
// flag. `length` is the owning clip's length and bounds the key times.
AnimationCurve ReadCurve(const json& object, LoadContext& context, const JsonPath& where, float length) {
  FieldReader fields(object, context, where);
  AnimationCurve curve;
  fields.Read("path", curve.path);
  std::string propertyName;
  fields.Require("property", propertyName);
  const PropertyName* property = nullptr;
  for (const PropertyName& entry : kProperties)
    if (entry.name == propertyName) property = &entry;
  if (!property)
    fields.Fail(JsonPath(where, "property"),
                "unknown curve property \"" + propertyName + "\"; expected one of " + PropertyList());
  curve.property = property->property;
  curve.components = property->components;
  fields.Read("interpolation", curve.interpolation);

  const JsonPath keysPath(where, "keys");
  const json* keys = TakeArray(fields, "keys", keysPath, true);
  if (keys->empty()) fields.Fail(keysPath, "a curve needs at least one key");
  // Index of the lowest driven component, where scalar keys store their number: "localPosition.y"
  // has mask 0b010 and gives 1. Vector properties do not use it.
  int component = 0;
  while (!(curve.components & (1u << component))) ++component;
  for (std::size_t i = 0; i < keys->size(); ++i) {
    const JsonPath keyPath(keysPath, i);
    FieldReader key((*keys)[i], context, keyPath);
    Keyframe keyframe;
    key.Require("time", keyframe.time);
    const JsonPath timePath(keyPath, "time");
    // The small margin at the end accepts rounding: in a clip of 1 s, a key at 1.00005 passes and
    // one at 1.001 fails.
    if (keyframe.time < 0.0f || keyframe.time > length + 1e-4f)
      key.Fail(timePath, "key time " + Number(keyframe.time) + " s is outside the clip (0 to " +
                             Number(length) + " s)");
    // Equal times pass, which lets two keys make a jump. Keys out of order are rejected rather
    // than sorted, and Evaluate's binary search depends on that order.
    if (!curve.keys.empty() && keyframe.time < curve.keys.back().time)
      key.Fail(timePath, "keys must be in time order (" + Number(keyframe.time) + " s comes after " +
                             Number(curve.keys.back().time) + " s)");
    const json* value = key.Take("value");
    if (!value) key.Fail(keyPath, "missing required field \"value\"");
    const JsonPath valuePath(keyPath, "value");
    if (property->vector) {
      key.ReadValue(*value, valuePath, keyframe.value);
    } else if (curve.property == CurveProperty::Active && value->is_boolean()) {
      // A flag becomes 1 or 0. A number is accepted for "active" too and takes the scalar branch
      // below.
      keyframe.value = glm::vec3(value->get<bool>() ? 1.0f : 0.0f);
    } else {
      float scalar = 0.0f;
      key.ReadValue(*value, valuePath, scalar);
      // Other components stay at 0 and the curve's mask marks them as not driven: 0.2 for
      // "localPosition.y" is stored as (0, 0.2, 0).
      keyframe.value[component] = scalar;
    }
    key.CheckUnknownKeys();
    curve.keys.push_back(keyframe);
  }
  // Active flags switch, they do not fade.
  if (curve.property == CurveProperty::Active && !fields.Has("interpolation"))
    curve.interpolation = CurveInterpolation::Step;
  fields.CheckUnknownKeys();
  return curve;
}

// Event times are fractions of the clip, so no length is needed here: 0.5 in a clip of 2 s means 1
// s.
AnimationEvent ReadEvent(const json& object, LoadContext& context, const JsonPath& where) {
  FieldReader fields(object, context, where);
  AnimationEvent event;
  fields.Require("time", event.time);
  if (event.time < 0.0f || event.time > 1.0f)
    fields.Fail(JsonPath(where, "time"),
                "event time " + Number(event.time) + " is not a normalized time in [0, 1]");
  fields.Require("function", event.function);
  if (event.function.empty())
    fields.Fail(JsonPath(where, "function"), "expected the name of a handler, found an empty string");
  // Must match `function`, as AnimationClip::AddEvent also ensures for events made in code.
  event.functionHash = StringToHash(event.function);
  fields.Read("float", event.floatParameter);
  fields.Read("int", event.intParameter);
  fields.Read("string", event.stringParameter);
  fields.CheckUnknownKeys();
  return event;
}

// --- controllers ------------------------------------------------------------------------------

struct ControllerReader {
  // The reader only borrows these references and lives for one ReadAnimatorController call.
  // ReadParameters has to run before any layer is read, as ReadCondition searches
  // controller.parameters.
  LoadContext& context;
  const BehaviourRegistry& behaviours;
  AnimatorController& controller;

  std::string ParameterNames() const {
    std::string names;
    for (const AnimatorParameter& parameter : controller.parameters)
      names += (names.empty() ? "" : ", ") + parameter.name;
    return names.empty() ? "none" : names;
  }

  // The list is optional. A parameter's type is read before its default because it selects the
  // field the default is parsed into; without a default, AnimatorParameter's own initial value
  // stays.
  void ReadParameters(FieldReader& top, const JsonPath& root) {
    const JsonPath listPath(root, "parameters");
    const json* list = TakeArray(top, "parameters", listPath, false);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const JsonPath where(listPath, i);
      FieldReader fields((*list)[i], context, where);
      AnimatorParameter parameter;
      fields.Require("name", parameter.name);
      fields.Require("type", parameter.type);
      const JsonPath defaultPath(where, "default");
      if (const json* value = fields.Take("default")) {
        switch (parameter.type) {
          case AnimatorParameterType::Float:
            fields.ReadValue(*value, defaultPath, parameter.defaultFloat);
            break;
          case AnimatorParameterType::Int:
            fields.ReadValue(*value, defaultPath, parameter.defaultInt);
            break;
          case AnimatorParameterType::Bool:
            fields.ReadValue(*value, defaultPath, parameter.defaultBool);
            break;
          case AnimatorParameterType::Trigger:
            fields.Fail(defaultPath, "a trigger has no default: it starts unset");
        }
      }
      fields.CheckUnknownKeys();
      parameter.hash = StringToHash(parameter.name);
      controller.parameters.push_back(std::move(parameter));
    }
  }

  AnimatorCondition ReadCondition(const json& object, const JsonPath& where) {
    FieldReader fields(object, context, where);
    std::string name;
    fields.Require("parameter", name);
    const int index = controller.FindParameter(StringToHash(name));
    // The lookup goes by hash, so the name is compared as well: an undeclared name whose hash
    // equals a declared one must not bind to that parameter.
    if (index < 0 || controller.parameters[static_cast<std::size_t>(index)].name != name)
      fields.Fail(JsonPath(where, "parameter"),
                  "unknown parameter \"" + name + "\" (declared: " + ParameterNames() + ")");
    const AnimatorParameter& parameter = controller.parameters[static_cast<std::size_t>(index)];
    AnimatorCondition condition;
    condition.parameterHash = parameter.hash;
    // Bool and trigger conditions may leave out the mode and then mean If, so {"parameter":
    // "Jump"} is enough for a trigger. Float and int have no such default and must name a
    // comparison.
    if (!fields.Read("mode", condition.mode)) {
      if (parameter.type == AnimatorParameterType::Float || parameter.type == AnimatorParameterType::Int)
        fields.Fail(where, "a condition on " +
                               std::string(parameter.type == AnimatorParameterType::Float ? "float" : "int") +
                               " parameter \"" + name + "\" needs a \"mode\" (greater, less" +
                               (parameter.type == AnimatorParameterType::Int ? ", equals, notEqual" : "") +
                               ")");
      condition.mode = ConditionMode::If;
    }
    fields.Read("threshold", condition.threshold);
    fields.CheckUnknownKeys();
    return condition;
  }

  // The destination is kept as a name, because the state it refers to may come later in the list
  // and not be read yet.
  AnimatorTransition ReadTransition(const json& object, const JsonPath& where, bool anyState) {
    FieldReader fields(object, context, where);
    AnimatorTransition transition;
    fields.Require("to", transition.destinationName);
    const JsonPath conditionsPath(where, "conditions");
    if (const json* conditions = TakeArray(fields, "conditions", conditionsPath, false))
      for (std::size_t i = 0; i < conditions->size(); ++i) {
        const JsonPath at(conditionsPath, i);
        transition.conditions.push_back(ReadCondition((*conditions)[i], at));
      }
    // Giving "exitTime" turns the flag on, and an explicit "hasExitTime" read afterwards overrides
    // it. With "exitTime": 0.9 and "hasExitTime": false, the time is stored but the flag is off.
    // These two lines must keep their order.
    transition.hasExitTime = fields.Has("exitTime");
    fields.Read("hasExitTime", transition.hasExitTime);
    fields.Read("exitTime", transition.exitTime);
    fields.Read("duration", transition.duration);
    fields.Read("fixedDuration", transition.fixedDuration);
    fields.Read("offset", transition.offset);
    // Read only for any-state transitions; elsewhere the key is left for CheckUnknownKeys to
    // report.
    if (anyState) fields.Read("canTransitionToSelf", transition.canTransitionToSelf);
    fields.CheckUnknownKeys();
    return transition;
  }

  // Produces a factory rather than an instance, so a definition can make new behaviours whenever
  // `create` is called. Types without readFields accept no key besides "type".
  BehaviourDefinition ReadBehaviour(const json& object, const JsonPath& where) {
    FieldReader fields(object, context, where);
    BehaviourDefinition definition;
    fields.Require("type", definition.typeName);
    const BehaviourRegistry::Entry* entry = behaviours.Find(definition.typeName);
    if (!entry) {
      std::string known;
      for (const std::string& name : behaviours.Names()) known += (known.empty() ? "" : ", ") + name;
      fields.Fail(JsonPath(where, "type"), "unknown state behaviour type \"" + definition.typeName +
                                               "\" (registered: " + (known.empty() ? "none" : known) + ")");
    }
    if (entry->readFields) {
      // The JSON is parsed once into a prototype. It starts as a default instance, so fields
      // absent from the file keep the type's defaults, and it is const from here on because every
      // clone is copied from it.
      std::shared_ptr<const StateMachineBehaviour> authored = [&] {
        std::unique_ptr<StateMachineBehaviour> instance = entry->create();
        entry->readFields(*instance, fields);
        return std::shared_ptr<const StateMachineBehaviour>(std::move(instance));
      }();
      // Holds the prototype by shared pointer, so it lives as long as any copy of this factory,
      // and holds its own copy of the clone function instead of a pointer to the registry entry.
      definition.create = [authored, clone = entry->clone] { return clone(*authored); };
    } else {
      definition.create = entry->create;
    }
    fields.CheckUnknownKeys();
    return definition;
  }

  // Fills a state that already sits in its layer. "clip" may be an asset path, an inline object or
  // absent; absent leaves state.clip as it was.
  void ReadState(const json& object, const JsonPath& where, AnimatorState& state) {
    FieldReader fields(object, context, where);
    fields.Require("name", state.name);
    const JsonPath clipPath(where, "clip");
    if (const json* clip = fields.Take("clip")) {
      if (clip->is_string()) {
        state.clip = context.Load<AnimationClip>(clip->get<std::string>(), clipPath);
      } else if (clip->is_object()) {
        std::shared_ptr<AnimationClip> inline_ = ReadAnimationClip(*clip, context, clipPath);
        // Replaces the name ReadAnimationClip set, which is the controller's asset path and would
        // be the same for all its inline clips. State "Idle" of "animators/robber" gives
        // "animators/robber/Idle".
        inline_->name = controller.name + "/" + state.name;
        state.clip = std::move(inline_);
      } else {
        fields.Fail(clipPath, "expected a clip asset path or an inline clip object, found " +
                                  Assets::detail::Describe(*clip));
      }
    }
    fields.Read("speed", state.speed);
    // Zero is allowed; only negative speeds are refused.
    if (state.speed < 0.0f)
      fields.Fail(JsonPath(where, "speed"), "speed must be >= 0, found " + Number(state.speed));
    const JsonPath transitionsPath(where, "transitions");
    if (const json* transitions = TakeArray(fields, "transitions", transitionsPath, false))
      for (std::size_t i = 0; i < transitions->size(); ++i) {
        const JsonPath at(transitionsPath, i);
        state.transitions.push_back(ReadTransition((*transitions)[i], at, false));
      }
    const JsonPath behavioursPath(where, "behaviours");
    if (const json* list = TakeArray(fields, "behaviours", behavioursPath, false))
      for (std::size_t i = 0; i < list->size(); ++i) {
        const JsonPath at(behavioursPath, i);
        state.behaviours.push_back(ReadBehaviour((*list)[i], at));
      }
    fields.CheckUnknownKeys();
  }

  // Takes the caller's FieldReader because the layer may be its own object or the top level of the
  // file. For the same reason the caller does the unknown-key check, once it has read its own
  // fields.
  void ReadLayerBody(FieldReader& fields, const JsonPath& where, AnimatorLayer& layer) {
    fields.Read("entry", layer.entryName);
    const JsonPath statesPath(where, "states");
    const json* states = TakeArray(fields, "states", statesPath, true);
    if (states->empty()) fields.Fail(statesPath, "a layer needs at least one state");
    // Sized once up front, so each state is filled in place by its index and the vector does not
    // grow while references to its elements are in use.
    layer.states.resize(states->size());
    for (std::size_t i = 0; i < states->size(); ++i) {
      const JsonPath at(statesPath, i);
      ReadState((*states)[i], at, layer.states[i]);
    }
    const JsonPath anyPath(where, "anyState");
    if (const json* any = TakeArray(fields, "anyState", anyPath, false))
      for (std::size_t i = 0; i < any->size(); ++i) {
        const JsonPath at(anyPath, i);
        layer.anyStateTransitions.push_back(ReadTransition((*any)[i], at, true));
      }
  }
};

// Converts the indices of a Finalize problem into a JSON path, where a negative index means that
// level does not apply. Layer 0, state 2, transition 1, condition 0 and field "mode" give
// "/layers/0/states/2/transitions/1/conditions/0/mode".
std::string ProblemPath(const ControllerProblem& problem, bool hasLayers) {
  if (problem.parameter >= 0) return "/parameters/" + std::to_string(problem.parameter) + "/" + problem.field;
  // A file in the single-layer form has no "layers" array, so the prefix is dropped and the path
  // starts at "/states" or "/anyState".
  std::string path = hasLayers && problem.layer >= 0 ? "/layers/" + std::to_string(problem.layer) : "";
  // kAnyState is a marker, not an index into the states, so it is tested before the ordinary case.
  if (problem.state == ControllerProblem::kAnyState) {
    path += "/anyState/" + std::to_string(problem.transition);
  } else if (problem.state >= 0) {
    path += "/states/" + std::to_string(problem.state);
    if (problem.transition >= 0) path += "/transitions/" + std::to_string(problem.transition);
  }
  if (problem.condition >= 0) path += "/conditions/" + std::to_string(problem.condition);
  return path + "/" + problem.field;
}

}  // namespace

std::shared_ptr<AnimationClip> ReadAnimationClip(const json& object, LoadContext& context,
                                                 const JsonPath& where) {
  FieldReader fields(object, context, where);
  auto clip = std::make_shared<AnimationClip>();
  // Right for a clip with its own file; ReadState renames inline clips.
  clip->name = context.AssetPath();
  // Must be read before the curves, whose key times are checked against it.
  fields.Require("length", clip->length);
  if (clip->length < 0.0f)
    fields.Fail(JsonPath(where, "length"), "length must be >= 0 seconds, found " + Number(clip->length));
  fields.Read("loop", clip->loop);
  fields.Read("speed", clip->speed);
  if (clip->speed < 0.0f)
    fields.Fail(JsonPath(where, "speed"), "speed must be >= 0, found " + Number(clip->speed));
  const JsonPath curvesPath(where, "curves");
  if (const json* curves = TakeArray(fields, "curves", curvesPath, false))
    for (std::size_t i = 0; i < curves->size(); ++i) {
      const JsonPath at(curvesPath, i);
      clip->curves.push_back(ReadCurve((*curves)[i], context, at, clip->length));
    }
  const JsonPath eventsPath(where, "events");
  if (const json* events = TakeArray(fields, "events", eventsPath, false))
    for (std::size_t i = 0; i < events->size(); ++i) {
      const JsonPath at(eventsPath, i);
      clip->events.push_back(ReadEvent((*events)[i], context, at));
    }
  // Unlike keys, events may be written in any order. The stable sort keeps events with equal times
  // in file order.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  fields.CheckUnknownKeys();
  return clip;
}

// Accepts a "layers" array or one layer written at the top level, and both forms share
// ReadLayerBody. The result is returned only after Finalize reports no problem.
std::shared_ptr<AnimatorController> ReadAnimatorController(const json& object, LoadContext& context,
                                                           const BehaviourRegistry& behaviours) {
  const JsonPath root;
  FieldReader top(object, context, root);
  auto controller = std::make_shared<AnimatorController>();
  controller->name = context.AssetPath();
  ControllerReader reader{context, behaviours, *controller};
  reader.ReadParameters(top, root);

  const bool hasLayers = top.Has("layers");
  // Any one of the three keys selects the single-layer form, so a file with only "entry" is told
  // that "states" is missing.
  const bool flat = top.Has("states") || top.Has("entry") || top.Has("anyState");
  if (hasLayers && flat)
    top.Fail(root, "give either \"layers\" or a single layer's \"states\" at the top level, not both");
  if (hasLayers) {
    const JsonPath layersPath(root, "layers");
    const json* layers = TakeArray(top, "layers", layersPath, true);
    if (layers->empty()) top.Fail(layersPath, "a controller needs at least one layer");
    for (std::size_t i = 0; i < layers->size(); ++i) {
      const JsonPath at(layersPath, i);
      FieldReader fields((*layers)[i], context, at);
      // The reference stays valid for this pass, as the next layer is added only in the next one.
      AnimatorLayer& layer = controller->layers.emplace_back();
      if (!fields.Read("name", layer.name)) {
        if (i > 0)
          fields.Fail(at,
                      "missing required field \"name\" (only the first layer defaults to \"Base Layer\")");
        layer.name = "Base Layer";
      }
      reader.ReadLayerBody(fields, at, layer);
      fields.CheckUnknownKeys();
    }
  } else if (flat) {
    AnimatorLayer& layer = controller->layers.emplace_back();
    layer.name = "Base Layer";
    reader.ReadLayerBody(top, root, layer);
  } else {
    top.Fail(root, "missing required field \"layers\" (or a single layer's \"states\")");
  }
  // Runs after both forms, when the parameters and the layer fields have been taken from the top
  // level.
  top.CheckUnknownKeys();

  ControllerProblem problem;
  // Needs the complete controller. An empty message means success; otherwise `problem` locates the
  // fault for ProblemPath.
  if (std::string message = controller->Finalize(&problem); !message.empty())
    context.Fail(ProblemPath(problem, hasLayers), message);
  return controller;
}

void RegisterAnimationAssets(Assets::AssetDatabase& database, Assets::ComponentRegistry& components,
                             const BehaviourRegistry& behaviours) {
  database.RegisterLoader<AnimationClip>([](const json& object, LoadContext& context) {
    return ReadAnimationClip(object, context, JsonPath());
  });
  // The loader stores this pointer and searches the registry at load time, so behaviours
  // registered after this call but before a controller loads are still found.
  const BehaviourRegistry* registry = &behaviours;
  database.RegisterLoader<AnimatorController>([registry](const json& object, LoadContext& context) {
    return ReadAnimatorController(object, context, *registry);
  });
  components.Register<Animator>("Animator");
}

}  // namespace Engine
