#pragma once
// A clip: a length in seconds, curves that pose nodes below the animator's node, and events
// at normalized times. Shared and immutable once loaded; many animators play one clip.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace Engine {

// What a curve drives on the node at its path. Vector properties may drive one component
// ("localPosition.y"); rotations are Euler angles in degrees, always all three.
enum class CurveProperty : std::uint8_t {
  LocalPosition,
  LocalRotation,
  LocalScale,
  Active,  // value >= 0.5: active
  Alpha,   // colour alpha of every Tintable component on the node
};

enum class CurveInterpolation : std::uint8_t {
  Linear,
  Smooth,  // cubic through the keys (Catmull-Rom tangents, flat at the ends)
  Step,    // holds each key's value until the next key
};

struct Keyframe {
  float time = 0.0f;  // seconds from the clip's start
  glm::vec3 value{0.0f};
};

struct AnimationCurve {
  std::string path;  // "Body/Arm" below the animator's node; "" is the node itself
  CurveProperty property = CurveProperty::LocalPosition;
  std::uint8_t components = 0b111;  // bit i: this curve drives component i
  CurveInterpolation interpolation = CurveInterpolation::Linear;
  std::vector<Keyframe> keys;  // sorted by time, at least one

  // The value at `time` seconds; before the first key the first value, after the last the last.
  glm::vec3 Evaluate(float time) const;
};

struct AnimationEvent {
  float time = 0.0f;  // normalized: 0 = start, 1 = end of the clip
  std::string function;
  std::int32_t functionHash = 0;  // StringToHash(function)
  float floatParameter = 0.0f;
  int intParameter = 0;
  std::string stringParameter;
};

class AnimationClip {
 public:
  std::string name;
  float length = 1.0f;  // seconds, >= 0
  bool loop = false;
  float speed = 1.0f;  // multiplies the state's speed
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time

  // Adds an event (sorted in) and returns it.
  AnimationEvent& AddEvent(float normalizedTime, std::string function);
  // Adds a curve of `keys` (sorted here) and returns it.
  AnimationCurve& AddCurve(std::string path, CurveProperty property, std::vector<Keyframe> keys,
                           std::uint8_t components = 0b111);
};

}  // namespace Engine
