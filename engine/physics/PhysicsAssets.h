#pragma once
// Hooks physics into authored data: the components "Rigidbody", "BoxCollider",
// "SphereCollider", "CapsuleCollider" and "CharacterJoint" with their authored fields, the
// authored names of the physics enums, and layer settings.
//
// Authored fields (all optional; lengths in the node's local units, angles in degrees):
//   Rigidbody        mass (kg, > 0), isKinematic, useGravity, drag, angularDrag (1/s, >= 0),
//                    constraints ("freezeRotation" or a list of RigidbodyConstraints names),
//                    velocity [x, y, z] (m/s), angularVelocity [x, y, z] (rad/s)
//   every collider   enabled, isTrigger, center [x, y, z]
//   BoxCollider      size [x, y, z] (full edges, each > 0)
//   SphereCollider   radius (> 0)
//   CapsuleCollider  radius (> 0), height (caps included, >= 0), direction ("x"|"y"|"z" or 0..2)
//   CharacterJoint   connectedBody ("@Path:Rigidbody"), anchor, axis, swingAxis ([x, y, z],
//                    not zero, not parallel), lowTwistLimit, highTwistLimit (-180..180,
//                    low <= high), swing1Limit (0..90), swing2Limit (0..180)
// Errors are AssetErrors naming the file and the JSON path.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/EnumNames.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::Assets {
class ComponentRegistry;
class FieldReader;
}  // namespace Engine::Assets

template <>
struct Engine::Assets::EnumNames<Engine::RigidbodyConstraints> {
  static constexpr EnumName<RigidbodyConstraints> kTable[] = {
      {"none", kFreezeNone},
      {"freezePositionX", kFreezePositionX},
      {"freezePositionY", kFreezePositionY},
      {"freezePositionZ", kFreezePositionZ},
      {"freezeRotationX", kFreezeRotationX},
      {"freezeRotationY", kFreezeRotationY},
      {"freezeRotationZ", kFreezeRotationZ},
      {"freezePosition", kFreezePosition},
      {"freezeRotation", kFreezeRotation},
      {"freezeAll", static_cast<RigidbodyConstraints>(kFreezePosition | kFreezeRotation)}};
};

template <>
struct Engine::Assets::EnumNames<Engine::ForceMode> {
  static constexpr EnumName<ForceMode> kTable[] = {{"force", ForceMode::Force},
                                                   {"acceleration", ForceMode::Acceleration},
                                                   {"impulse", ForceMode::Impulse},
                                                   {"velocityChange", ForceMode::VelocityChange}};
};

namespace Engine {

class PhysicsWorld;

void RegisterPhysicsComponents(Assets::ComponentRegistry& registry);

// Layer names and which layers ignore each other, as a settings file has them:
//   { "layers": { "Enemy": 9, "Loot": 10 }, "ignoreCollisions": [["Player", "Loot"]] }
// Layer indices are 0..31; "Default" (0) and "Player" (8) are built in and keep their
// index. Names in `ignoreCollisions` may be built-in or from `layers`.
struct LayerSettings {
  std::map<std::string, int> layers;
  std::vector<std::pair<std::string, std::string>> ignoreCollisions;

  void ReadFields(Assets::FieldReader& fields);
  // Names the layers (Engine::Layers, process-wide). Call before loading data that uses them.
  void ApplyNames() const;
  // Switches off collisions between the ignored pairs in `world` (names must be applied).
  void ApplyCollisions(PhysicsWorld& world) const;
};

}  // namespace Engine
