#include "game/run/dialogue/DialogueCloud.h"

#include <algorithm>
#include <utility>

#include <glm/common.hpp>

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"

namespace Gameplay {

void DialogueCloud::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("text", text);
  fields.Require("animator", animator);
  fields.Read("background", background);
  fields.Read("padding", padding);
  fields.Read("tail", tail);
  fields.Read("screenMargin", screenMargin);
  fields.Read("tailInset", tailInset);
  fields.Read("maxWidth", maxWidth);
  if (maxWidth < 0.0f) fields.Fail("maxWidth", "expected reference pixels, 0 (none) or more");
}

void DialogueCloud::Awake() {
  _camera = Engine::Weak<Engine::Camera>(Engine::Camera::Main());
  if (background) {
    _minSize = background->sizeDelta;
    _bodyPosition = background->AnchoredPosition();
  }
  if (tail) _tailPosition = tail->AnchoredPosition();
  // Room for any line a bubble shows (they are one short line each), so lines of new levels
  // never allocate mid-run.
  if (text) text->text.reserve(kLineCapacity);
}

void DialogueCloud::OnPop() {
  ++_visit;
  PoolObject::OnPop();
}

void DialogueCloud::Show(Engine::Node& value, std::string_view line) {
  // Assigned in place: a pooled bubble keeps the room of its longest line, so showing lines
  // allocates nothing once the bubbles have been used.
  if (text) {
    text->ClearKey();
    text->text.assign(line);
  }
  Appear(value);
}

void DialogueCloud::ShowKey(Engine::Node& value, std::string_view key, std::size_t alternative) {
  if (text) text->SetKey(key, {}, alternative);
  Appear(value);
}

Engine::Routine DialogueCloud::ShowKeyWaiter(Engine::Node& value, std::string_view key,
                                             std::size_t alternative) {
  ShowKey(value, key, alternative);
  return ShowWaiter(Engine::Weak<DialogueCloud>(this));
}

void DialogueCloud::Appear(Engine::Node& value) {
  target = Engine::Weak<Engine::Node>(&value);
  FitBackground();
  GetNode().SetActive(true);
  // Over the speaker from the first drawn frame, not one update later.
  Follow();
}

Engine::Routine DialogueCloud::ShowWaiter(Engine::Node& value, std::string_view line) {
  Show(value, line);
  return ShowWaiter(Engine::Weak<DialogueCloud>(this));
}

Engine::Routine DialogueCloud::ShowWaiter(Engine::Weak<DialogueCloud> self) {
  co_await Engine::NextFrame{};
  if (!self || !self->animator) co_return;
  // Any wait resumes on a later frame, even one of zero seconds: a show state without a clip
  // costs nothing.
  const float length = self->animator->GetCurrentStateInfo(0).length;
  if (length > 0.0f) co_await Engine::Seconds{length};
}

Engine::Routine DialogueCloud::Hide() { return HideWaiter(Engine::Weak<DialogueCloud>(this), _visit); }

Engine::Routine DialogueCloud::HideWaiter(Engine::Weak<DialogueCloud> self, std::uint32_t visit) {
  if (!self || self->IsInPool()) co_return;
  if (self->animator) {
    self->animator->Play(self->_hideHash, 0, 0.0f);
    co_await Engine::NextFrame{};
    if (!self) co_return;
    const float length = self->animator->GetCurrentStateInfo(0).length;
    if (length > 0.0f) co_await Engine::Seconds{length};
    if (!self) co_return;
  }
  // Taken from the pool again while it hid (returned early and reused): the new visit is not
  // this sequence's to end.
  if (self->IsInPool() || self->_visit != visit) co_return;
  self->Push();
}

void DialogueCloud::HideInstant() {
  if (!IsInPool()) Push();
}

// A long line widens the bubble, up to maxWidth; beyond it the label wraps into its lines
// and the body grows in height. Without a font (nothing measured) the authored size stays.
void DialogueCloud::FitBackground() {
  _fittedRevision = Engine::StringTable::Global().Revision();
  if (!background || !text) return;
  const float wrapWidth = maxWidth > 0.0f ? std::max(1.0f, maxWidth - padding.x) : 0.0f;
  const glm::vec2 measured = text->PreferredSize(wrapWidth);
  glm::vec2 size = measured.x > 0.0f ? glm::max(_minSize, measured + padding) : _minSize;
  if (maxWidth > 0.0f) size.x = std::min(size.x, std::max(maxWidth, _minSize.x));
  background->sizeDelta = size;
}

Engine::Camera* DialogueCloud::SceneCamera() {
  if (!_camera) _camera = Engine::Weak<Engine::Camera>(Engine::Camera::Main());
  return _camera.Get();
}

void DialogueCloud::Update() {
  // The language changed while the bubble shows: its line did too, and the body fits it.
  if (_fittedRevision != Engine::StringTable::Global().Revision()) FitBackground();
  Follow();
}

void DialogueCloud::Follow() {
  const Engine::Node* followed = target.Get();
  Engine::Camera* camera = SceneCamera();
  if (!followed || !camera) return;  // a speaker gone: the bubble stays where it was last
  GetNode().SetPosition(camera->WorldToScreenPoint(followed->Position()));
  KeepOnScreen(static_cast<float>(camera->PixelSize().x));
}

// A speaker near the side of the screen would have half a bubble cut off (bubbles grow to fit
// their line): the body slides inwards instead, by its unscaled width so the show and hide
// animations do not move it, and the tail slides back under the speaker as far as the body's
// straight edge allows. A body wider than the screen is centred on it.
void DialogueCloud::KeepOnScreen(float screenWidth) {
  const Engine::Node* container = GetNode().Parent();
  if (!background || !container) return;
  // The screen's sides in the container's reference pixels, where the bubble's own position
  // is given too (its root has no scale of its own).
  const float y = GetNode().Position().y;
  const float lo = container->InverseTransformPoint({0.0f, y, 0.0f}).x + screenMargin;
  const float hi = container->InverseTransformPoint({screenWidth, y, 0.0f}).x - screenMargin;
  const float width = background->Size().x;
  const float left = GetNode().LocalPosition().x + _bodyPosition.x - width * background->pivot.x;
  float shift = 0.0f;
  if (width > hi - lo)
    shift = (lo + hi) * 0.5f - (left + width * 0.5f);
  else if (left < lo)
    shift = lo - left;
  else if (left + width > hi)
    shift = hi - (left + width);
  background->SetAnchoredPosition({_bodyPosition.x + shift, _bodyPosition.y});
  if (tail) {
    const float reach = std::max(0.0f, width * 0.5f - tailInset);
    tail->SetAnchoredPosition({_tailPosition.x - std::clamp(shift, -reach, reach), _tailPosition.y});
  }
}

}  // namespace Gameplay
