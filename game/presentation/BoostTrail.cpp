/*
 * Records the world position of each line's node in every late update of the boost state and draws
 * the recorded points as a streak. Awake finds the animator and builds one buffer per line;
 * LateUpdate then grows the buffer, shrinks it after the boost, or leaves an empty one alone.
 */
#include "game/presentation/BoostTrail.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/LineRenderer.h"
#include "game/presentation/MotionEffects.h"

namespace Presentation {

void BoostTrail::ReadFields(Engine::Assets::FieldReader& fields) {
  // References are filled in once the whole prefab is built: read into the member itself.
  fields.Require("lines", _lines);
  std::string state = "Boost";
  fields.Read("state", state);
  _state = Engine::StringToHash(state);
}

void BoostTrail::Awake() {
  _animator = GetInParent<Engine::Animator>();
  if (!_animator)
    Engine::Log::Error("BoostTrail on \"" + GetNode().Name() +
                       "\": no Animator on it or above; no trail shows");
  _trails.clear();
  // A null line still gets an entry, so PointCount's index matches the authored list.
  for (Engine::LineRenderer* line : _lines) _trails.push_back(Trail{line});
  for (Trail& trail : _trails) {
    if (!trail.line) continue;
    trail.line->ReservePositions(kMaxPoints);
    trail.line->SetPositions({});
  }
}

bool BoostTrail::Boosting() const {
  return _animator && MotionEffects::Current().boostTrail &&
         _animator->GetCurrentStateInfo(0).shortNameHash == _state;
}

void BoostTrail::LateUpdate() {
  const bool boosting = Boosting();
  for (Trail& trail : _trails) {
    if (!trail.line) continue;
    if (boosting) {
      // Shifts the points one place back to free slot 0. Copying from the end keeps the
      // overlapping ranges intact; at 24 points only the first 23 move, and the oldest is
      // overwritten.
      std::copy_backward(trail.points.begin(), trail.points.begin() + std::min(trail.count, kMaxPoints - 1),
                         trail.points.begin() + std::min(trail.count, kMaxPoints - 1) + 1);
      trail.points[0] = trail.line->GetNode().Position();
      trail.count = std::min(trail.count + 1, kMaxPoints);
    } else if (trail.count > 0) {
      // Drawn back from the tail: the streak shrinks into him.
      trail.count = std::max(trail.count - kRetractPerFrame, 0);
    } else {
      continue;
    }
    // Also runs on the frame the count reaches 0, which empties the line. A full trail of 24 is
    // gone after 8 frames.
    trail.line->SetPositions(
        std::span<const glm::vec3>(trail.points.data(), static_cast<std::size_t>(trail.count)));
  }
}

}  // namespace Presentation
