#pragma once
// The pooled kind of every short particle effect: plays its particle system once and gives
// itself back to the pool when the system's configured duration has passed. The particle
// system must play when its node is activated (playOnAwake, the default); nothing else
// starts it.
//
// Also serves effects that sit on a long-lived object and are replayed in place with Show
// (the robber's money effect). Such an effect is filed under its own name when it hides, so
// its name must differ from every pooled template's.
#include <glm/vec4.hpp>

#include "engine/loop/Routine.h"
#include "game/foundation/PoolObject.h"

namespace Engine {
class ParticleSystem;
}
namespace Engine::Assets {
class FieldReader;
}

namespace Pool {

class PoolEffect : public PoolObject {
 public:
  // Authored: "particleSystem": "@Path:ParticleSystem" (default: the first one on the node
  // or below it).
  void ReadFields(Engine::Assets::FieldReader& fields);
  void Awake() override;

  // Switched on (the particles start), then hides itself one duration later.
  void OnPop() override;
  // Replays in place: an active effect restarts its particles from time 0 and its hide
  // countdown from now; a switched-off one is switched on. Either way it hides one full
  // duration after this call.
  void Show();
  // The particles' start colour, 8-bit RGBA.
  void UpdateColor(const glm::u8vec4& color);

  Engine::ParticleSystem* GetParticleSystem() const { return _particleSystem; }
  bool IsHidePending() const;

 protected:
  Engine::ParticleSystem* _particleSystem = nullptr;

 private:
  Engine::Routine HideWaiter();
  void StartHide();

  Engine::RoutineHandle _hide;
};

}  // namespace Pool
