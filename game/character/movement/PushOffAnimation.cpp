/*
 * Validates the authored push-off settings and builds the two-part tween sequence from them.
 */
#include "game/character/movement/PushOffAnimation.h"

#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/tween/EaseNames.h"
#include "engine/tween/TweenManager.h"

namespace Gameplay::Character {

void PushOffAnimation::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("duration", duration);
  // NaN would pass the comparison with 0, hence the separate finite test.
  if (!std::isfinite(duration) || duration <= 0.0f)
    fields.Fail("duration", "expected the seconds of each half of the push-off, above 0");
  fields.Require("bounds", bounds);
  if (!std::isfinite(bounds.min) || !std::isfinite(bounds.max))
    fields.Fail("bounds", "expected finite local z positions { \"min\": end, \"max\": turning point }");
  fields.Read("fromEase", fromEase);
  fields.Read("returnEase", returnEase);
}

Engine::Sequence PushOffAnimation::Play(Engine::Node& item) const {
  // The tweens belong to the scene of the moved node.
  Engine::TweenManager& tweens = Engine::Tweens::Of(item.GetScene());
  Engine::Sequence sequence = tweens.CreateSequence();
  // Appended parts run one after the other: with 0.25 seconds and bounds of 0 and -1.2, z reaches
  // -1.2 at 0.25 seconds and 0 at 0.5.
  sequence.Append(tweens.LocalMoveZ(item, bounds.max, duration).SetEase(fromEase));
  sequence.Append(tweens.LocalMoveZ(item, bounds.min, duration).SetEase(returnEase));
  return sequence;
}

}  // namespace Gameplay::Character
