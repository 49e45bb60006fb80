/*
 * Copies authored JSON fields into the members of the rope components and registers the four types
 * under the names authored data uses. Each ReadFields pulls its keys through a FieldReader, and
 * the number and vector helpers check a value before storing it. An absent key leaves the member
 * at its current value. The cursor's settings go no further than its own members here; its Awake
 * passes them on to the rope.
 */
#include "engine/rope/RopeAssets.h"

#include <cmath>
#include <string>
#include <string_view>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/rope/RopeCollider.h"
#include "engine/rope/RopeCursor.h"

namespace Engine {

namespace {

// A number in [min, max] (the lower bound open when `minOpen`); false when the key is absent.
template <typename T>
bool ReadNumber(Assets::FieldReader& fields, std::string_view key, T& out, T min, T max, bool minOpen,
                std::string_view expected) {
  // Reads into a copy, so `out` is assigned only after the range check has run.
  T value = out;
  if (!fields.Read(key, value)) return false;
  const bool aboveMin = minOpen ? value > min : value >= min;
  // With `max` at INFINITY an infinite value is not greater than `max`, so isfinite is what
  // catches it. An open bound refuses the limit itself: 0 fails for maxSubstep but is accepted for
  // radius.
  if (!std::isfinite(static_cast<double>(value)) || !aboveMin || value > max)
    fields.Fail(key, "expected " + std::string(expected));
  out = value;
  return true;
}

bool ReadVector(Assets::FieldReader& fields, std::string_view key, glm::vec3& out) {
  glm::vec3 value = out;
  if (!fields.Read(key, value)) return false;
  if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
    fields.Fail(key, "expected finite numbers [x, y, z]");
  out = value;
  return true;
}

void ReadEnabled(Component& component, Assets::FieldReader& fields) {
  bool enabled = component.IsEnabled();
  if (fields.Read("enabled", enabled)) component.SetEnabled(enabled);
}

}  // namespace

void Rope::ReadFields(Assets::FieldReader& fields) {
  // The rope is laid out at its first step, so plain members are all it takes.
  ReadNumber(fields, "restLength", _restLength, 1e-3f, INFINITY, false, "a length in metres, at least 0.001");
  ReadNumber(fields, "spacing", spacing, 1e-3f, INFINITY, false, "metres between particles, at least 0.001");
  ReadVector(fields, "gravity", gravity);
  ReadNumber(fields, "damping", damping, 0.0f, INFINITY, false, "a damping of 0 or more (1/s)");
  ReadNumber(fields, "iterations", iterations, 1, 256, false, "a count from 1 to 256");
  ReadNumber(fields, "maxSubstep", maxSubstep, 0.0f, 1.0f, true, "seconds above 0, at most 1");
  ReadNumber(fields, "maxSubsteps", maxSubsteps, 1, 64, false, "a count from 1 to 64");
  ReadNumber(fields, "radius", radius, 0.0f, INFINITY, false, "a radius in metres, 0 or more");
  ReadNumber(fields, "maxSpeed", maxSpeed, 0.0f, INFINITY, true, "a speed above 0 (m/s)");
  ReadNumber(fields, "compressionStiffness", compressionStiffness, 0.0f, 1.0f, false, "a number from 0 to 1");
  constexpr const char* kLimit = "a particle count: 0 (no limit) or from 3 to 100000";
  // The range alone would let 1 and 2 through: 2 lies within 0 to 100000 and is caught by the
  // second test, while 0 skips that test as no limit.
  if (ReadNumber(fields, "maxParticles", maxParticles, 0, 100000, false, kLimit) && maxParticles > 0 &&
      maxParticles < 3)
    fields.Fail("maxParticles", std::string("expected ") + kLimit);
}

void RopeCursor::ReadFields(Assets::FieldReader& fields) {
  fields.Read("rope", _rope);
  fields.Read("end", end);
  // `_authoredLength` starts at -1, which Awake reads as no length given and replaces with the
  // rope's own; the 0.001 minimum keeps authored values clear of that marker.
  ReadNumber(fields, "length", _authoredLength, 1e-3f, INFINITY, false, "a length in metres, at least 0.001");
  _authored = true;  // Awake hands `end` (and the length) to the rope
}

void RopeAttachment::ReadFields(Assets::FieldReader& fields) {
  ReadEnabled(*this, fields);
  fields.Read("rope", _rope);
  fields.Read("target", _target);
  // Taken as raw JSON because the key may hold a word or an integer.
  if (const nlohmann::json* value = fields.Take("particle")) {
    if (value->is_string() && value->get_ref<const std::string&>() == "first") {
      particle = RopeParticle::First;
    } else if (value->is_string() && value->get_ref<const std::string&>() == "last") {
      particle = RopeParticle::Last;
    } else if (value->is_number_integer() && value->get<long long>() >= 0 &&
               value->get<long long>() <= 1000000) {
      particle = RopeParticle::Index;
      // The range test above ran on long long, so this narrowing cannot wrap; 4294967296 would
      // otherwise become 0.
      index = static_cast<int>(value->get<long long>());
    } else {
      fields.Fail("particle", "expected \"first\", \"last\" or a particle index from 0, found " +
                                  Assets::detail::Describe(*value));
    }
  }
}

void RopeCollider::ReadFields(Assets::FieldReader& fields) {
  ReadEnabled(*this, fields);
  ReadVector(fields, "center", center);
  // ReadVector checks only that the numbers are finite, so [1, 0, 1] gets past it and is refused
  // here.
  if (ReadVector(fields, "size", size) && (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f))
    fields.Fail("size", "expected edge lengths [x, y, z], each above 0");
}

void RegisterRopeComponents(Assets::ComponentRegistry& registry) {
  registry.Register<Rope>("Rope");
  registry.Register<RopeCursor>("RopeCursor");
  registry.Register<RopeAttachment>("RopeAttachment");
  registry.Register<RopeCollider>("RopeCollider");
}

}  // namespace Engine
