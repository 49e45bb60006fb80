/*
 * Runs one countdown per showing: OnPop and Show start it, and its end pushes the object back to
 * the pool.
 */
#include "game/presentation/PoolEffect.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"

namespace Pool {

void PoolEffect::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("particleSystem", _particleSystem);
}

void PoolEffect::Awake() {
  if (!_particleSystem) _particleSystem = GetNode().GetInChildren<Engine::ParticleSystem>(true);
}

void PoolEffect::OnPop() {
  PoolObject::OnPop();
  StartHide();
}

void PoolEffect::Show() {
  Engine::Node& node = GetNode();
  if (node.ActiveInHierarchy()) {
    if (_particleSystem) {
      _particleSystem->SetTime(0.0f);
      _particleSystem->Play();
    }
    // The old countdown must stop first: with a 2 s effect replayed at 1.5 s, it would hide the
    // effect at 2 s instead of 3.5 s.
    StopRoutine(_hide);
  } else {
    node.SetActive(true);
  }
  StartHide();
}

void PoolEffect::UpdateColor(const glm::u8vec4& color) {
  if (_particleSystem) _particleSystem->SetStartColor(glm::vec4(color) / 255.0f);
}

bool PoolEffect::IsHidePending() const { return GetScene().Routines().IsRunning(_hide); }

void PoolEffect::StartHide() { _hide = StartRoutine(HideWaiter()); }

Engine::Routine PoolEffect::HideWaiter() {
  // Without a particle system the wait is zero seconds and the object is pushed straight after it.
  const float duration = _particleSystem ? _particleSystem->Duration() : 0.0f;
  co_await Engine::Seconds{duration};
  Push();
}

}  // namespace Pool
