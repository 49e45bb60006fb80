/*
 * Reads a searchlight sweep from JSON and turns it into a looping tween sequence. FromJson wraps
 * ReadFields for standalone assets, and Play asks GetBounds for each light's two end rotations.
 * Play changes nothing in the record, so the caller must keep the returned handle to stop the
 * sweep.
 */
#include "game/obstacles/helicopter/HelicopterSpotLightAnimation.h"

#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/tween/EaseNames.h"
#include "engine/tween/TweenManager.h"

namespace Gameplay::Obstacles {

Engine::Sequence HelicopterSpotLightAnimation::Play(std::span<Engine::Node* const> items) const {
  if (items.empty()) return {};
  // The first light's scene supplies the tween manager for the whole sequence.
  Engine::TweenManager& tweens = Engine::Tweens::Of(items.front()->GetScene());
  Engine::Sequence sequence = tweens.CreateSequence();
  sequence.SetLoops(-1, Engine::LoopType::Yoyo);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Others::Vector3Bounds bounds = GetBounds(*items[i]);
    Engine::Tween sweep = tweens.LocalRotate(*items[i], bounds.max, duration).From(bounds.min).SetEase(ease);
    // Joined tweens start together with the appended one, so three lights at 1.5 seconds make a
    // loop of 1.5 seconds, not 4.5.
    if (i == 0)
      sequence.Append(sweep);
    else
      sequence.Join(sweep);
  }
  return sequence;
}

Others::Vector3Bounds HelicopterSpotLightAnimation::GetBounds(const Engine::Node& item) const {
  const glm::vec3 euler = item.EulerAngles();
  Others::Vector3Bounds bounds;
  bounds.min = {euler.x, widthAngleBounds.min, euler.z};
  bounds.max = {euler.x, widthAngleBounds.max, euler.z};
  return bounds;
}

void HelicopterSpotLightAnimation::ReadFields(Engine::Assets::FieldReader& fields) {
  // The negated comparison also rejects NaN, which "duration <= 0" would let through.
  if (fields.Read("duration", duration) && !(duration > 0.0f))
    fields.Fail("duration", "a sweep lasts more than 0 seconds");
  // The limit is strict: -30 to 30 spans 60 and passes, while -90 to 90 spans exactly 180 and
  // fails.
  if (fields.Read("widthAngleBounds", widthAngleBounds) &&
      !(std::abs(widthAngleBounds.max - widthAngleBounds.min) < 180.0f))
    fields.Fail("widthAngleBounds",
                "the two yaws of a sweep lie less than 180 degrees apart (it turns the shorter way round)");
  fields.Read("ease", ease);
}

std::shared_ptr<HelicopterSpotLightAnimation> HelicopterSpotLightAnimation::FromJson(
    const nlohmann::json& json, Engine::Assets::LoadContext& context) {
  const Engine::Assets::JsonPath root;
  Engine::Assets::FieldReader fields(json, context, root);
  auto animation = std::make_shared<HelicopterSpotLightAnimation>();
  animation->ReadFields(fields);
  fields.CheckUnknownKeys();
  return animation;
}

}  // namespace Gameplay::Obstacles
