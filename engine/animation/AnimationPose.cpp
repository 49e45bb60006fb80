/*
 * Turns a layer's playing states into values on scene nodes. Bind builds one target per pose
 * binding, in the same order, so a single index addresses the binding, its target and its slot in
 * the scratch arrays. Write fills those slots with bound defaults, lets Sample overwrite what the
 * clip drives, blends in a second state if there is one, and hands the valid targets to Apply.
 * Bind has to run first: until then there are no layers and Write returns at once.
 */
#include "engine/animation/AnimationPose.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Tintable.h"

namespace Engine {

// Defaults are read from the nodes as they stand now, so binding again after a pose was written
// takes the posed values as the new defaults.
void AnimationPose::Bind(Node& root, const AnimatorController& controller) {
  _layers.clear();
  std::size_t largest = 0;
  for (const AnimatorLayer& layer : controller.layers) {
    std::vector<Target>& targets = _layers.emplace_back();
    // Targets that fail to resolve keep their place with valid false; dropping them would shift
    // the indices that curveBindings holds.
    targets.resize(layer.bindings.size());
    largest = std::max(largest, layer.bindings.size());
    for (std::size_t b = 0; b < layer.bindings.size(); ++b) {
      const PoseBinding& binding = layer.bindings[b];
      Target& target = targets[b];
      target.property = binding.property;
      target.components = binding.components;
      Node* node = binding.path.empty() ? &root : root.FindChild(binding.path);
      if (!node) {
        Log::Warning("Animator on \"" + root.Name() + "\" (controller \"" + controller.name +
                     "\"): no node \"" + binding.path + "\" below it for a curve; the curve is skipped");
        continue;
      }
      target.node = Weak<Node>(node);
      target.valid = true;
      switch (binding.property) {
        case CurveProperty::LocalPosition:
          target.defaults = node->LocalPosition();
          break;
        case CurveProperty::LocalRotation:
          target.defaults = node->LocalEulerAngles();
          break;
        case CurveProperty::LocalScale:
          target.defaults = node->LocalScale();
          break;
        case CurveProperty::Active:
          // Stored as 1 or 0 so that activity passes through the same vector blend as other
          // properties.
          target.defaults = glm::vec3(node->ActiveSelf() ? 1.0f : 0.0f);
          break;
        case CurveProperty::Alpha:
          for (std::size_t c = 0; c < node->ComponentCount(); ++c)
            if (auto* tintable = dynamic_cast<Tintable*>(&node->ComponentAt(c)))
              target.tintables.push_back(tintable);
          if (target.tintables.empty()) {
            Log::Warning("Animator on \"" + root.Name() + "\": node \"" + binding.path +
                         "\" has no colour (Tintable) component for an alpha curve; the curve is skipped");
            target.valid = false;
          } else {
            // One default serves all the node's tintables, taken from the first.
            target.defaults = glm::vec3(target.tintables.front()->GetAlpha());
          }
          break;
      }
    }
  }
  _from.resize(largest);
  _to.resize(largest);
}

// With a length of 2 s, a looping state at 2.25 gives 0.5 s, while a non-looping one gives 2 s.
// Subtracting the floor also wraps negative times: -0.25 becomes 0.75. A looping clip at exactly 1
// is back at 0.
float AnimationPose::ClipTime(const AnimatorState& state, float normalizedTime) {
  if (!state.clip) return 0.0f;
  const float length = state.clip->length;
  if (!state.clip->loop) return std::clamp(normalizedTime, 0.0f, 1.0f) * length;
  return (normalizedTime - std::floor(normalizedTime)) * length;
}

// Expects `out` to hold the defaults already, since components without a curve, or all of them
// when there is no clip, are left as they were.
void AnimationPose::Sample(const AnimatorState& state, float normalizedTime,
                           std::vector<glm::vec3>& out) const {
  if (!state.clip) return;
  const float time = ClipTime(state, normalizedTime);
  const auto& curves = state.clip->curves;
  for (std::size_t c = 0; c < curves.size() && c < state.curveBindings.size(); ++c) {
    const glm::vec3 value = curves[c].Evaluate(time);
    glm::vec3& slot = out[static_cast<std::size_t>(state.curveBindings[c])];
    // A mask of 0b010 changes only y, so separate curves for x and y can share one slot.
    for (int i = 0; i < 3; ++i)
      if (curves[c].components & (1u << i)) slot[i] = value[i];
  }
}

void AnimationPose::Write(int layer, const AnimatorState& from, float fromTime, const AnimatorState* to,
                          float toTime, float weight) {
  if (layer < 0 || layer >= static_cast<int>(_layers.size())) return;
  std::vector<Target>& targets = _layers[static_cast<std::size_t>(layer)];
  // The scratch arrays fit the largest layer and may be longer than this one, so loops run over
  // the targets' count.
  for (std::size_t b = 0; b < targets.size(); ++b) _from[b] = targets[b].defaults;
  Sample(from, fromTime, _from);
  if (to && weight > 0.0f) {
    for (std::size_t b = 0; b < targets.size(); ++b) _to[b] = targets[b].defaults;
    Sample(*to, toTime, _to);
    weight = std::min(weight, 1.0f);
    // Something driven by only one of the states fades to or from its default, because both arrays
    // started from defaults.
    for (std::size_t b = 0; b < targets.size(); ++b) _from[b] += (_to[b] - _from[b]) * weight;
  }
  for (std::size_t b = 0; b < targets.size(); ++b)
    if (targets[b].valid) Apply(targets[b], _from[b]);
}

void AnimationPose::Apply(Target& target, const glm::vec3& value) {
  Node* node = target.node.Get();
  // The node may have been destroyed since Bind.
  if (!node) return;
  // Components that no curve drives keep the node's current value, not the default: mask 0b010
  // with value y 0.2 turns (3, 1, 5) into (3, 0.2, 5).
  auto merge = [&](glm::vec3 current) {
    for (int i = 0; i < 3; ++i)
      if (target.components & (1u << i)) current[i] = value[i];
    return current;
  };
  // A pose that holds still (a default, a flat curve) leaves its nodes untouched: no
  // conversion, and their world transforms stay valid.
  switch (target.property) {
    case CurveProperty::LocalPosition:
      if (const glm::vec3 position = merge(node->LocalPosition()); position != node->LocalPosition())
        node->SetLocalPosition(position);
      break;
    case CurveProperty::LocalScale:
      if (const glm::vec3 scale = merge(node->LocalScale()); scale != node->LocalScale())
        node->SetLocalScale(scale);
      break;
    case CurveProperty::LocalRotation:
      // The rotation comparison catches a node turned by other code since the last write, in which
      // case the same angles must be written again.
      if (target.wroteRotation && target.writtenAngles == value &&
          target.writtenRotation == node->LocalRotation())
        break;
      node->SetLocalEulerAngles(value);
      target.wroteRotation = true;
      target.writtenAngles = value;
      // Read back from the node so the exact comparison above uses the rotation as the node stores
      // it.
      target.writtenRotation = node->LocalRotation();
      break;
    case CurveProperty::Active: {
      // In a cross-fade from active to inactive, weight 0.5 still gives active and 0.6 gives 0.4,
      // inactive.
      const bool active = value.x >= 0.5f;
      if (node->ActiveSelf() != active) node->SetActive(active);
      break;
    }
    case CurveProperty::Alpha:
      for (Tintable* tintable : target.tintables) tintable->SetAlpha(value.x);
      break;
  }
}

}  // namespace Engine
