/*
 * Polls the loot tally every frame, shows the count only while the tally is counting, and pops the
 * content when the number grows. A shown count of -1 means hidden, which keeps it apart from a
 * real count of 0.
 */
#include "game/presentation/panels/LootCounter.h"

#include <string>

#include <glm/vec3.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/ui/Text.h"
#include "game/run/LootTally.h"

namespace Ui::Components {

void LootCounter::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("content", _content);
  fields.Require("count", _count);
  fields.Read("popScale", popScale);
  fields.Read("popDuration", popDuration);
}

void LootCounter::Inject(Engine::Di::Container& container) {
  if (!_tally) _tally = container.TryResolve<Controllers::LootTally>();
}

void LootCounter::Update() {
  if (!_content) return;
  const bool counting = _tally && _tally->Counting();
  if (_content->ActiveSelf() != counting) _content->SetActive(counting);
  if (!counting) {
    // Makes the next run's first number differ from the shown one, so even 0 is written.
    _shown = -1;
    return;
  }
  if (_tally->Haul() != _shown) Show(_tally->Haul());
  if (_popLeft <= 0.0f) return;
  _popLeft -= Engine::Time::UnscaledDelta();
  // Runs from 1 down to exactly 0, so the last step leaves the scale at 1; a zero duration never
  // divides. Halfway through a 1.4 pop, t is 0.5 and the scale 1.1.
  const float t = _popLeft > 0.0f && popDuration > 0.0f ? _popLeft / popDuration : 0.0f;
  // Eases out: fast at first, settling on 1.
  _content->SetLocalScale(glm::vec3(1.0f + (popScale - 1.0f) * t * t));
}

void LootCounter::OnDisable() {
  if (_content) _content->SetActive(false);
  _shown = -1;
}

void LootCounter::Show(int haul) {
  // The first number of a run appears without a pop; every pick after it pops.
  if (_shown >= 0 && haul > _shown) _popLeft = popDuration;
  _shown = haul;
  if (_count) _count->SetText(std::to_string(haul));
}

}  // namespace Ui::Components
