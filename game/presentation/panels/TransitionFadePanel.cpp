#include "game/presentation/panels/TransitionFadePanel.h"

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"

namespace Ui::Panels {

void TransitionFadePanel::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("animator", _animator);
}

void TransitionFadePanel::Show() {
  GetNode().SetActive(true);
  StartRoutine(HideWaiter());
}

bool TransitionFadePanel::IsFading() const { return GetNode().ActiveSelf(); }

// Without an animator the length is 0, so both waits in HideWaiter last zero seconds.
float TransitionFadePanel::CurrentStateLength() const {
  return _animator ? _animator->GetCurrentStateInfo(0).length : 0.0f;
}

// Runs on the panel itself: switching the panel off ends it. Real seconds, as the fade's
// animator plays (authored "unscaledTime"): the restart from the pause card fades while game
// time stands still, and a slower game speed does not slow the fade.
Engine::Routine TransitionFadePanel::HideWaiter() {
  co_await Engine::RealSeconds{CurrentStateLength() * 0.5f};
  if (OnFade.HasHandlers()) OnFade.Raise();
  co_await Engine::RealSeconds{CurrentStateLength() * 0.5f};
  GetNode().SetActive(false);
}

}  // namespace Ui::Panels
