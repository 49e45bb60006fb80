/*
 * Turns authored JSON into configured physics components and layer settings, and reports bad
 * values at the key that holds them. A component's ReadFields pulls its keys through a
 * FieldReader; the helpers start from the current value and replace it only when the key is
 * present, so anything not authored keeps its default. Collider shapes read their shared fields
 * through ReadColliderFields first, then their own dimensions. LayerSettings works in two stages:
 * reading only fills its tables, then ApplyNames and, after it, ApplyCollisions push them into the
 * layer registry and a world. RegisterPhysicsComponents ties the type names used in the data to
 * the classes.
 */
#include "engine/physics/PhysicsAssets.h"

#include <array>
#include <cmath>
#include <string_view>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace Engine {

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A number in [min, max] (either bound may be open); false when the key is absent.
bool ReadNumber(Assets::FieldReader& fields, std::string_view key, float& out, float min, float max,
                bool minOpen, std::string_view expected) {
  float value = out;
  if (!fields.Read(key, value)) return false;
  const bool aboveMin = minOpen ? value > min : value >= min;
  // With an infinite `max` the last test rejects nothing, so isfinite is what refuses infinity. An
  // open minimum excludes the bound itself: 0 fails for a mass (0 > 0 is false) but passes for a
  // drag (0 >= 0).
  if (!std::isfinite(value) || !aboveMin || value > max)
    fields.Fail(key, "expected " + std::string(expected));
  out = value;
  return true;
}

bool ReadVector(Assets::FieldReader& fields, std::string_view key, glm::vec3& out) {
  glm::vec3 value = out;
  if (!fields.Read(key, value)) return false;
  if (!Finite(value)) fields.Fail(key, "expected finite numbers [x, y, z]");
  out = value;
  return true;
}

// A direction that must not be zero (it is normalised where it is used).
void ReadAxis(Assets::FieldReader& fields, std::string_view key, glm::vec3& out) {
  // The short circuit limits the length test to an authored direction; without the key the value
  // already in `out` is left as it is.
  if (ReadVector(fields, key, out) && glm::length(out) < 1e-6f)
    fields.Fail(key, "expected a direction [x, y, z], not zero");
}

}  // namespace

void Rigidbody::ReadFields(Assets::FieldReader& fields) {
  // Plain members: fields are read before OnEnable registers the body with the world.
  ReadNumber(fields, "mass", _mass, 0.0f, INFINITY, true, "a mass in kg above 0");
  fields.Read("isKinematic", _isKinematic);
  fields.Read("useGravity", _useGravity);
  ReadNumber(fields, "drag", _drag, 0.0f, INFINITY, false, "a drag of 0 or more (1/s)");
  ReadNumber(fields, "angularDrag", _angularDrag, 0.0f, INFINITY, false,
             "an angular drag of 0 or more (1/s)");
  if (const nlohmann::json* value = fields.Take("constraints")) {
    // One name ("freezeRotation") or a list of them, combined.
    const Assets::JsonPath where(fields.Path(), "constraints");
    std::vector<RigidbodyConstraints> flags;
    if (value->is_string()) {
      // A single name becomes a list of one, so both spellings share the combining loop below.
      flags.emplace_back();
      fields.ReadValue(*value, where, flags.back());
    } else {
      fields.ReadValue(*value, where, flags);
    }
    // Authored constraints replace the earlier flags instead of adding to them: "none" or an empty
    // list clears them all, and ["freezePositionX", "freezeRotation"] leaves just those frozen.
    _constraints = kFreezeNone;
    for (RigidbodyConstraints flag : flags) _constraints |= flag;
  }
  glm::vec3 velocity(0.0f);
  if (ReadVector(fields, "velocity", velocity)) SetVelocity(velocity);  // applied at the first step
  // `velocity` may still hold the linear value here, but it is passed on only after ReadVector has
  // overwritten it with the authored one.
  if (ReadVector(fields, "angularVelocity", velocity)) SetAngularVelocity(velocity);
}

// Goes through the setters where Rigidbody writes plain members. A setter runs only when its key
// is authored.
void Collider::ReadColliderFields(Assets::FieldReader& fields) {
  bool enabled = IsEnabled();
  if (fields.Read("enabled", enabled)) SetEnabled(enabled);
  bool trigger = _isTrigger;
  if (fields.Read("isTrigger", trigger)) SetTrigger(trigger);
  glm::vec3 center = _center;
  if (ReadVector(fields, "center", center)) SetCenter(center);
}

void BoxCollider::ReadFields(Assets::FieldReader& fields) {
  ReadColliderFields(fields);
  glm::vec3 size = Size();
  if (ReadVector(fields, "size", size)) {
    // ReadVector has already refused NaN, which would pass this test because comparisons with NaN
    // are false.
    if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f)
      fields.Fail("size", "expected edge lengths [x, y, z], each above 0");
    SetSize(size);
  }
}

void SphereCollider::ReadFields(Assets::FieldReader& fields) {
  ReadColliderFields(fields);
  float radius = Radius();
  if (ReadNumber(fields, "radius", radius, 0.0f, INFINITY, true, "a radius above 0")) SetRadius(radius);
}

void CapsuleCollider::ReadFields(Assets::FieldReader& fields) {
  ReadColliderFields(fields);
  float value = Radius();
  if (ReadNumber(fields, "radius", value, 0.0f, INFINITY, true, "a radius above 0")) SetRadius(value);
  // Reloaded because `value` still holds the radius, and an absent "height" must not pick that up.
  value = Height();
  if (ReadNumber(fields, "height", value, 0.0f, INFINITY, false, "a height of 0 or more (caps included)"))
    SetHeight(value);
  if (const nlohmann::json* direction = fields.Take("direction")) {
    // "x" | "y" | "z", or the axis index as the C++ side has it.
    static constexpr std::array<std::string_view, 3> kAxes = {"x", "y", "z"};
    int axis = -1;
    if (direction->is_string()) {
      for (int i = 0; i < 3; ++i)
        if (direction->get_ref<const std::string&>() == kAxes[i]) axis = i;
    } else if (direction->is_number_integer()) {
      const auto index = direction->get<long long>();
      // The range is tested on the wide integer before narrowing; 4294967297 cast straight to int
      // would typically wrap to 1 and pass as "y".
      if (index >= 0 && index <= 2) axis = static_cast<int>(index);
    }
    // -1 still means nothing matched: another string, an index outside 0 to 2, or another JSON
    // type, including the float 1.0. SetDirection relies on Fail not returning.
    if (axis < 0)
      fields.Fail("direction", "expected \"x\", \"y\" or \"z\" (or 0, 1, 2), found " +
                                   Assets::detail::Describe(*direction));
    SetDirection(axis);
  }
}

void CharacterJoint::ReadFields(Assets::FieldReader& fields) {
  // Resolved once the whole tree is built, before OnEnable registers the joint.
  fields.Read("connectedBody", _connected);
  ReadVector(fields, "anchor", anchor);
  ReadAxis(fields, "axis", axis);
  ReadAxis(fields, "swingAxis", swingAxis);
  // For unit vectors the cross product's length is the sine of the angle between them, so 1e-3
  // refuses axes within about 0.06 degrees of parallel or opposite. The test uses the final pair,
  // so one authored axis can clash with the other's default.
  if (glm::length(glm::cross(glm::normalize(axis), glm::normalize(swingAxis))) < 1e-3f)
    fields.Fail(fields.Has("swingAxis") ? "swingAxis" : "axis", "expected swingAxis not parallel to axis");
  ReadNumber(fields, "lowTwistLimit", lowTwistLimit, -180.0f, 180.0f, false, "degrees from -180 to 180");
  ReadNumber(fields, "highTwistLimit", highTwistLimit, -180.0f, 180.0f, false, "degrees from -180 to 180");
  // Compares the final values, authored or default: an authored low of 20 against a kept high of
  // 10 fails and is reported at "lowTwistLimit", the key that is present.
  if (lowTwistLimit > highTwistLimit)
    fields.Fail(fields.Has("highTwistLimit") ? "highTwistLimit" : "lowTwistLimit",
                "expected lowTwistLimit <= highTwistLimit");
  // The simulation cannot swing the first swing axis past 90 degrees.
  ReadNumber(fields, "swing1Limit", swing1Limit, 0.0f, 90.0f, false, "degrees from 0 to 90");
  ReadNumber(fields, "swing2Limit", swing2Limit, 0.0f, 180.0f, false, "degrees from 0 to 180");
}

void LayerSettings::ReadFields(Assets::FieldReader& fields) {
  if (const nlohmann::json* value = fields.Take("layers")) {
    const Assets::JsonPath where(fields.Path(), "layers");
    if (!value->is_object())
      fields.Fail(where, "expected an object of layer names and indices {\"Enemy\": 9}, found " +
                             Assets::detail::Describe(*value));
    // The table as it will be once applied: every name must stay unique, and the built-in
    // Default and Player keep their places (code refers to them by index).
    std::array<std::string, Layers::kCount> names;
    // Starts from the names already registered in the process, so clashes with those are found as
    // well as clashes inside the file.
    for (int i = 0; i < Layers::kCount; ++i) names[i] = Layers::LayerToName(i);
    std::array<bool, Layers::kCount> named{};
    for (const auto& [name, index] : value->items()) {
      const Assets::JsonPath item(where, name);
      int layer = -1;
      fields.ReadValue(index, item, layer);
      if (name.empty()) fields.Fail(item, "expected a layer name, found an empty one");
      // `layer` indexes `named` and `names` just below, so this range check has to come first and
      // Fail must not return.
      if (layer < 0 || layer >= Layers::kCount)
        fields.Fail(item, "expected a layer index from 0 to " + std::to_string(Layers::kCount - 1));
      if (named[layer]) fields.Fail(item, "layer " + std::to_string(layer) + " is named twice");
      // Repeating a built-in entry as it stands, such as "Default": 0, is accepted; giving index 0
      // another name is not.
      if ((layer == Layers::kDefault || layer == Layers::kPlayer) && names[layer] != name)
        fields.Fail(item, "layer " + std::to_string(layer) + " is the built-in \"" + names[layer] +
                              "\" and cannot be renamed");
      named[layer] = true;
      names[layer] = name;
      layers[name] = layer;
    }
    // Runs after the whole table is merged, because a later entry may free a name. If layer 9 is
    // already "Enemy", "Enemy": 12 fails since names[9] still matches, but passes when the file
    // also renames 9.
    for (const auto& [name, layer] : layers)
      for (int i = 0; i < Layers::kCount; ++i)
        if (i != layer && names[i] == name)
          fields.Fail(Assets::JsonPath(where, name),
                      "\"" + name + "\" is already layer " + std::to_string(i));
  }
  if (const nlohmann::json* value = fields.Take("ignoreCollisions")) {
    const Assets::JsonPath where(fields.Path(), "ignoreCollisions");
    std::vector<std::vector<std::string>> pairs;
    fields.ReadValue(*value, where, pairs);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const Assets::JsonPath item(where, i);
      if (pairs[i].size() != 2) fields.Fail(item, "expected a pair of layer names [\"a\", \"b\"]");
      // Depends on "layers" having been read above, so that a pair can use names from the same
      // file before ApplyNames has registered them.
      for (std::size_t side = 0; side < 2; ++side)
        if (!layers.contains(pairs[i][side]) && Layers::NameToLayer(pairs[i][side]) < 0)
          fields.Fail(Assets::JsonPath(item, side), "unknown layer \"" + pairs[i][side] + "\"");
      ignoreCollisions.emplace_back(pairs[i][0], pairs[i][1]);
    }
  }
}

void LayerSettings::ApplyNames() const {
  for (const auto& [name, layer] : layers) Layers::SetName(layer, name);
}

// Only switches pairs off; a pair that is not listed keeps whatever setting the world has.
void LayerSettings::ApplyCollisions(PhysicsWorld& world) const {
  for (const auto& [a, b] : ignoreCollisions) world.SetLayerCollision(a, b, false);
}

// These strings are the type names authored data uses, so changing one breaks the data that refers
// to it.
void RegisterPhysicsComponents(Assets::ComponentRegistry& registry) {
  registry.Register<Rigidbody>("Rigidbody");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<CapsuleCollider>("CapsuleCollider");
  registry.Register<CharacterJoint>("CharacterJoint");
}

}  // namespace Engine
