#pragma once
// An animator controller: parameters, and layers of states with clips, transitions and state
// behaviours. Shared and immutable once finalized; each Animator plays it with its own
// parameter values, layer states and behaviour instances.
//
// Built from JSON (AnimationAssets.h) or in code:
//
//   auto controller = std::make_shared<AnimatorController>();
//   controller->AddTrigger("Jump");
//   controller->AddState("Idle", idleClip);
//   controller->AddState("Jump", jumpClip);
//   controller->AddTransition("Idle", "Jump").When("Jump");
//   controller->AddTransition("Jump", "Idle").AtExitTime(1.0f).Over(0.1f);
//   controller->Finalize();  // resolves names; problems are logged and the result is false
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Hash.h"

namespace Engine {

enum class AnimatorParameterType : std::uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  std::int32_t hash = 0;  // StringToHash(name)
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode : std::uint8_t {
  If,        // trigger set, or bool true
  IfNot,     // bool false
  Greater,   // float or int, strictly
  Less,      // float or int, strictly
  Equals,    // int
  NotEqual,  // int
};

struct AnimatorCondition {
  std::int32_t parameterHash = 0;
  int parameter = -1;  // index into the controller's parameters (set by Finalize)
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  std::string destinationName;
  int destination = -1;                       // state index in the layer (set by Finalize)
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;
  // Normalized. Below 1 it is met every loop (at n + exitTime), from 1 on once.
  float exitTime = 1.0f;
  // Cross-fade in seconds (fixedDuration) or as a fraction of the source state's length; 0
  // switches within the evaluation.
  float duration = 0.0f;
  bool fixedDuration = true;
  float offset = 0.0f;              // normalized start time in the destination
  bool canTransitionToSelf = true;  // any-state transitions only

  AnimatorTransition& When(std::string_view parameter, ConditionMode mode = ConditionMode::If,
                           float threshold = 0.0f);
  AnimatorTransition& AtExitTime(float normalizedTime);
  AnimatorTransition& Over(float seconds);
};

// How to make one state behaviour for one animator.
struct BehaviourDefinition {
  std::string typeName;
  std::function<std::unique_ptr<StateMachineBehaviour>()> create;
};

struct AnimatorState {
  std::string name;
  std::int32_t shortNameHash = 0;
  std::int32_t fullPathHash = 0;              // StringToHash("<layer>.<name>")
  std::shared_ptr<const AnimationClip> clip;  // may be null: an empty state
  float speed = 1.0f;
  std::vector<AnimatorTransition> transitions;  // checked in this order
  std::vector<BehaviourDefinition> behaviours;

  // --- filled by Finalize
  int firstBehaviour = 0;  // index of this state's first behaviour in the controller's order
  // Which pose binding each curve of the clip writes (index into the layer's bindings).
  std::vector<int> curveBindings;

  // Seconds per pass at speed (0 without a clip, or with zero length).
  float Length() const;
  float EffectiveSpeed() const { return speed * (clip ? clip->speed : 1.0f); }

  template <typename T, typename... Args>
  AnimatorState& AddBehaviour(std::string typeName, Args... args) {
    behaviours.push_back({std::move(typeName), [args...] { return std::make_unique<T>(args...); }});
    return *this;
  }
};

// One node property that some clip of a layer drives.
struct PoseBinding {
  std::string path;
  CurveProperty property = CurveProperty::LocalPosition;
  std::uint8_t components = 0;  // union of the driving curves' components
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;  // checked before the state's own
  std::string entryName;                                // empty: the first state
  int entry = 0;
  std::vector<PoseBinding> bindings;  // filled by Finalize
};

// Where Finalize found a problem, for messages that point into authored data.
struct ControllerProblem {
  int parameter = -1;
  int layer = -1;
  int state = -1;  // -1: the layer itself; kAnyState: its any-state transitions
  int transition = -1;
  int condition = -1;
  std::string field;  // the authored key at fault ("to", "parameter", "mode", ...)
  std::string message;
  static constexpr int kAnyState = -2;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  // --- building in code (then Finalize) --------------------------------------------------
  AnimatorParameter& AddParameter(std::string name, AnimatorParameterType type);
  AnimatorParameter& AddTrigger(std::string name) {
    return AddParameter(std::move(name), AnimatorParameterType::Trigger);
  }
  AnimatorParameter& AddFloat(std::string name, float value = 0.0f);
  AnimatorParameter& AddInt(std::string name, int value = 0);
  AnimatorParameter& AddBool(std::string name, bool value = false);
  // Layer 0 is "Base Layer", made on first use.
  AnimatorLayer& AddLayer(std::string name);
  AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr,
                          int layer = 0);
  AnimatorTransition& AddTransition(std::string_view from, std::string to, int layer = 0);
  AnimatorTransition& AddAnyStateTransition(std::string to, int layer = 0);

  // Resolves names to indices, computes hashes and pose bindings. Returns "" when the
  // controller is usable, else the first problem (also logged). JSON loading reports its
  // problems as AssetErrors before this runs.
  std::string Finalize(ControllerProblem* problem = nullptr);
  bool IsFinalized() const { return _finalized; }

  // -1 when absent.
  int FindParameter(std::int32_t hash) const;
  int FindState(int layer, std::int32_t shortOrFullPathHash) const;
  int FindLayer(std::string_view layerName) const;
  int BehaviourCount() const { return _behaviourCount; }

 private:
  AnimatorLayer& Layer(int index);
  bool _finalized = false;
  int _behaviourCount = 0;
};

}  // namespace Engine
