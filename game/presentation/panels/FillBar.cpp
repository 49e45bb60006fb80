/*
 * Descent reports come in through UpdateFill, which either writes the image at once or stores a
 * target and starts smoothing; Update then repeats FillAnimator until the fill equals the target.
 * _isActive marks a smoothing under way, and _lastStepFrame keeps Update from stepping again in
 * the frame where the report already did. The image's own fillAmount is the only record of the
 * current fill, so each step starts from what is on screen.
 */
#include "game/presentation/panels/FillBar.h"

#include <algorithm>

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/character/controller/CharacterController.h"

namespace Ui::Components {

using Gameplay::Character::CharacterController;

void FillBar::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("animate", animate);
  // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
  if (fields.Read("fillSpeed", fillSpeed) && !(fillSpeed >= 0.0f && fillSpeed <= kMaxFillSpeed))
    fields.Fail("fillSpeed", "must lie in [0, 5] fill units per second");
  fields.Require("fill", _fill);
}

FillBar::~FillBar() {
  // OnMoveDown is shared by the whole class, not owned by the bar, so it must not keep a handler
  // to a destroyed bar.
  if (_subscribed) CharacterController::OnMoveDown.Unsubscribe(this, &FillBar::UpdateFill);
}

void FillBar::Awake() {
  Initialize();
  Reset();
}

void FillBar::Initialize() {
  _transform = &GetNode();
  if (_subscribed) return;
  CharacterController::OnMoveDown.Subscribe(this, &FillBar::UpdateFill);
  _subscribed = true;
}

void FillBar::UpdateFill(float, float percent) {
  if (!animate) {
    if (_fill) _fill->fillAmount = percent;
    return;
  }
  _targetFillValue = percent;
  // The target is stored before this check: a running smoothing picks it up on its next step,
  // while a bar that is switched off only remembers it and starts moving with the first report
  // after it is shown.
  if (_isActive || !_transform || !_transform->ActiveInHierarchy()) return;
  _isActive = true;
  FillAnimator();
}

void FillBar::Update() {
  if (_isActive && _lastStepFrame != Engine::Time::FrameCount()) FillAnimator();
}

void FillBar::FillAnimator() {
  _lastStepFrame = Engine::Time::FrameCount();
  const float current = FillAmount();
  // Exact float comparison works here because the clamp below lands on the target itself; the
  // smoothing therefore ends on the step after arrival.
  if (!_fill || current == _targetFillValue) {
    _isActive = false;
    return;
  }
  const float step = fillSpeed * Engine::Time::Delta();
  // Clamped so that a step cannot overshoot: with fillSpeed 2 and a 0.02 s frame the step is 0.04,
  // and a fill of 0.50 heading for 0.53 stops at 0.53, not 0.54.
  const float next = current < _targetFillValue ? std::min(current + step, _targetFillValue)
                                                : std::max(current - step, _targetFillValue);
  _fill->fillAmount = next;
}

// A switched-off bar drops its smoothing, as a timed sequence on its node would end.
void FillBar::OnDisable() { _isActive = false; }

void FillBar::Reset() {
  if (_fill) _fill->fillAmount = 0.0f;
  if (!animate) return;
  _targetFillValue = 0.0f;
  _isActive = false;
}

void FillBar::UpdateFillColor(const glm::u8vec4& color) {
  // Bytes become fractions of 1: a channel of 51 gives 0.2.
  if (_fill) _fill->color = glm::vec4(color) / 255.0f;
}

void FillBar::Show() { GetNode().SetActive(true); }

void FillBar::Hide() { GetNode().SetActive(false); }

float FillBar::FillAmount() const { return _fill ? _fill->fillAmount : 0.0f; }

}  // namespace Ui::Components
