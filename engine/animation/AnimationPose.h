#pragma once
// The nodes an animator's clips drive, resolved by path below the animator's node, with the
// values they had when bound. Every evaluation writes each binding of a layer: from the
// playing state's clip (cross-faded with the next state's during a transition), or its bound
// default where that clip does not drive it.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Weak.h"

namespace Engine {

class Node;
class Tintable;

class AnimationPose {
 public:
  // Resolves every binding of `controller` below `root`. Missing nodes (and alpha curves on
  // nodes without a Tintable) are logged once here and skipped when writing.
  void Bind(Node& root, const AnimatorController& controller);

  // Writes layer `layer`: `from` at normalized time `fromTime`, blended towards `to` (may be
  // null) at `toTime` by `weight` in [0, 1].
  void Write(int layer, const AnimatorState& from, float fromTime, const AnimatorState* to, float toTime,
             float weight);

  // Seconds into the state's clip at a normalized state time (looping clips wrap, others hold
  // their last frame).
  static float ClipTime(const AnimatorState& state, float normalizedTime);

 private:
  struct Target {
    Weak<Node> node;
    bool valid = false;
    CurveProperty property = CurveProperty::LocalPosition;
    std::uint8_t components = 0;
    glm::vec3 defaults{0.0f};
    std::vector<Tintable*> tintables;  // alpha targets: every Tintable component of the node
    // Rotation targets: the angles last written and the local rotation they gave. While both
    // still hold, writing the same angles again would change nothing.
    bool wroteRotation = false;
    glm::vec3 writtenAngles{0.0f};
    glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  void Sample(const AnimatorState& state, float normalizedTime, std::vector<glm::vec3>& out) const;
  static void Apply(Target& target, const glm::vec3& value);

  std::vector<std::vector<Target>> _layers;
  std::vector<glm::vec3> _from, _to;  // scratch, sized at Bind to the largest layer
};

}  // namespace Engine
