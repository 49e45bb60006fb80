#pragma once
// Speed lines behind the robber while he boosts: each line follows one point beside him (its
// node's world position) over the last `kMaxPoints` frames, wide at him and thin at its tail,
// so a boost streaks down the facade. When the boost ends the lines draw back into him over a
// few frames. Off when MotionEffects::boostTrail is off.
//
// Authored on a node below the robber's root, whose logic Animator it watches:
//   { "type": "BoostTrail", "lines": ["@Path:LineRenderer", ...] (required, world-space
//     lines on nodes beside him), "state": "Boost" (the logic state that boosts) }
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Engine {
class Animator;
class LineRenderer;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}

namespace Presentation {

class BoostTrail : public Engine::Component {
 public:
  // Frames of trail at most: at 60 frames a second and the boost's 10 world units a second,
  // about four world units of streak.
  static constexpr int kMaxPoints = 24;
  // Points a line gives up each frame once the boost is over.
  static constexpr int kRetractPerFrame = 3;

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Awake() override;
  void LateUpdate() override;

  // Points of line `index` drawn now.
  int PointCount(std::size_t index) const { return index < _trails.size() ? _trails[index].count : 0; }

 private:
  struct Trail {
    Engine::LineRenderer* line = nullptr;
    std::array<glm::vec3, kMaxPoints> points{};  // newest first
    int count = 0;
  };
  bool Boosting() const;

  std::vector<Engine::LineRenderer*> _lines;
  std::vector<Trail> _trails;
  Engine::Animator* _animator = nullptr;
  std::int32_t _state = 0;
};

}  // namespace Presentation
