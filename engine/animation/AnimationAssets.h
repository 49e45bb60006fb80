#pragma once
// Hooks animation into the asset database and the component registry:
//   - AnimationClip assets ("animators/clips/bob"), also written inline in a controller;
//   - AnimatorController assets ("animators/robber"), whose state behaviours are made by
//     `behaviours` (which must outlive the database);
//   - the "Animator" component (fields "controller", "speed", "updateMode").
// Every authoring error is an AssetError naming the file and the JSON path.
//
// Clip:
//   { "length": 1.0, "loop": true, "speed": 1.0,
//     "curves": [{ "path": "Body", "property": "localPosition.y", "interpolation": "smooth",
//                  "keys": [{ "time": 0, "value": 0 }, { "time": 0.5, "value": 0.2 }] }],
//     "events": [{ "time": 0.5, "function": "Kick", "float": 0, "int": 0, "string": "" }] }
//   properties: localPosition, localRotation (Euler degrees), localScale (values [x, y, z]);
//   localPosition.x/.y/.z, localScale.x/.y/.z, alpha (numbers); active (true/false).
//   Key times are seconds within [0, length], in order; event times are normalized [0, 1].
//
// Controller:
//   { "parameters": [{ "name": "Jump", "type": "trigger" }, { "name": "Speed", "type": "float", "default": 1
//   }],
//     "layers": [{ "name": "Base Layer", "entry": "Idle",
//                  "states": [{ "name": "Idle", "clip": "animators/clips/idle", "speed": 1,
//                               "behaviours": [{ "type": "StartAction" }],
//                               "transitions": [{ "to": "Jump", "conditions": [{ "parameter": "Jump" }],
//                                                 "duration": 0.1 }] }],
//                  "anyState": [{ "to": "Idle", "conditions": [{ "parameter": "Reset" }] }] }] }
//   One layer may be written without "layers": "entry", "states" and "anyState" at the top
//   (the layer is then "Base Layer"). Transition fields: "to", "conditions" ({ "parameter",
//   "mode": if/true, ifNot/false, greater, less, equals, notEqual, "threshold" }),
//   "hasExitTime" (default: whether "exitTime" is given), "exitTime" (normalized),
//   "duration" (seconds, or a fraction of the source's length with "fixedDuration": false),
//   "offset", "canTransitionToSelf" (any-state only, default true).
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/BehaviourRegistry.h"

namespace Engine {

namespace Assets {
class AssetDatabase;
class ComponentRegistry;
class LoadContext;
class JsonPath;
}  // namespace Assets

void RegisterAnimationAssets(Assets::AssetDatabase& database, Assets::ComponentRegistry& components,
                             const BehaviourRegistry& behaviours);

// The readers behind the loaders, for tests and tools. `where` locates the clip's object in
// its file.
std::shared_ptr<AnimationClip> ReadAnimationClip(const nlohmann::json& json, Assets::LoadContext& context,
                                                 const Assets::JsonPath& where);
std::shared_ptr<AnimatorController> ReadAnimatorController(const nlohmann::json& json,
                                                           Assets::LoadContext& context,
                                                           const BehaviourRegistry& behaviours);

}  // namespace Engine
