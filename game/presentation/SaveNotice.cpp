/*
 * A single countdown, _remaining, drives the notice: a failed save sets it to the hold plus the
 * fade time, Update drains it, and the line is switched off when it reaches zero. The store has to
 * be injected before OnEnable for the subscription to be made, and Awake has to record the
 * authored alphas before ApplyFade scales them.
 */
#include "game/presentation/SaveNotice.h"

#include <algorithm>

#include "engine/assets/FieldReader.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Graphic.h"

namespace Packages::UI {

void SaveNotice::Inject(Engine::Di::Container& container) {
  if (!_store) _store = container.TryResolve<Engine::KeyValueStore>();
}

void SaveNotice::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("line", _line);
  fields.Read("fade", _fade);
  fields.Read("holdSeconds", _holdSeconds);
  fields.Read("fadeSeconds", _fadeSeconds);
  if (_holdSeconds < 0.0f) fields.Fail("holdSeconds", "expected 0 seconds or more");
  if (_fadeSeconds < 0.0f) fields.Fail("fadeSeconds", "expected 0 seconds or more");
}

void SaveNotice::Awake() {
  _authoredAlpha.clear();
  // A missing graphic still gets an entry, so index i means the same graphic in both lists.
  for (const Engine::Graphic* graphic : _fade) _authoredAlpha.push_back(graphic ? graphic->color.a : 1.0f);
  if (_line && _remaining <= 0.0f) _line->SetActive(false);
}

void SaveNotice::OnEnable() {
  if (_store && !_subscribed) {
    _store->saveFailed.Subscribe(this, &SaveNotice::OnSaveFailed);
    _subscribed = true;
  }
}

void SaveNotice::OnDisable() {
  if (_store && _subscribed) _store->saveFailed.Unsubscribe(this, &SaveNotice::OnSaveFailed);
  _subscribed = false;
}

void SaveNotice::Start() {
  if (_store && !_store->LastSaveError().empty()) Show();
}

void SaveNotice::OnSaveFailed(const std::string&) { Show(); }

void SaveNotice::Show() {
  _remaining = _holdSeconds + _fadeSeconds;
  ApplyFade(1.0f);
  if (_line) _line->SetActive(true);
}

bool SaveNotice::IsShowing() const { return _remaining > 0.0f; }

void SaveNotice::Update() {
  if (_remaining <= 0.0f) return;
  _remaining -= Engine::Time::UnscaledDelta();
  if (_remaining <= 0.0f) {
    _remaining = 0.0f;
    if (_line) _line->SetActive(false);
    return;
  }
  // With a fade of 0.6 the ratio is capped at 1 until 0.6 seconds remain; at 0.3 the alpha is half
  // the authored one. A fade of 0 skips the division.
  ApplyFade(_fadeSeconds > 0.0f ? std::min(1.0f, _remaining / _fadeSeconds) : 1.0f);
}

void SaveNotice::ApplyFade(float amount) {
  for (std::size_t i = 0; i < _fade.size(); ++i)
    if (_fade[i]) _fade[i]->color.a = _authoredAlpha[i] * amount;
}

}  // namespace Packages::UI
