#pragma once
// A helicopter hovering in front of the facade at the height of a floor. Woken by the obstacle
// controller as the robber comes near, it flies in (its animator's arrival state), then sweeps
// its searchlights sideways across the facade. Every update of the sweep casts a sphere along
// the first light's beam against the "Player" layer; when it meets the robber the sweep stops
// with the light on him and the catch volume (a trigger tagged "Obstacle", belonging to no
// officer) is switched on at the point of contact, where the robber's move state meets it and
// reports a capture without an officer.
//
//   Waiting  --Activate-->  Arriving  --arrival played-->  Sweeping  --beam hits-->  Locked
//      ^-------------------------------- Reset ---------------------------------------'
//
// A pooled object: the template starts Waiting (lights and catch volume off, whatever the
// prefab says), so a fresh clone can be activated without a Reset first.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Hash.h"
#include "engine/loop/Routine.h"
#include "engine/tween/Sequence.h"
#include "game/foundation/PoolObject.h"
#include "game/obstacles/helicopter/HelicopterSpotLightAnimation.h"

namespace Engine {
class Animator;
}
namespace Engine::Assets {
class FieldReader;
}

namespace Gameplay::Obstacles {

class Helicopter : public Pool::PoolObject {
 public:
  enum class Phase { Waiting, Arriving, Sweeping, Locked };

  // How far along the beam the sphere cast looks, in world units.
  static constexpr float kCastDistance = 50.0f;

  // Authored fields:
  //   "radius": 0.4                                   sphere cast radius, world units (> 0)
  //   "animator": "@:Animator"                        answers the triggers "Activate" and "Reset"
  //   "lightAnimation": "settings/helicopter/spotlight" (or the record written inline)
  //   "spotLight": ["@Model/Searchlight", ...]        at least one; entry 0 is the one cast;
  //                                                   each node's forward (+Z) is its beam
  //   "trigger": "@CatchVolume"                       the catch volume
  //   "beams": ["@Model/Searchlight/Beam", ...]       optional, entry i is spotLight i's cone
  //                                                   (its mesh's height along the light's +Z,
  //                                                   its tip towards the lamp): at the lock
  //                                                   its lit end moves onto the robber
  void ReadFields(Engine::Assets::FieldReader& fields);

  // Arrival animation, then, once the arrival state has played, the lights and the sweep.
  // Called once per helicopter after each reset; a helicopter that is switched off ignores it.
  void Activate();
  // Back to Waiting: the "Reset" trigger (an untaken "Activate" cleared), any pending light
  // wait dropped, lights and catch volume off, the sweep stopped.
  void Reset() override;

  Phase CurrentPhase() const;
  float Radius() const { return _radius; }
  Engine::Animator* GetAnimator() const { return _animator; }
  const HelicopterSpotLightAnimation& LightAnimation() const { return *_lightAnimation; }
  std::span<Engine::Node* const> SpotLights() const { return _spotLight; }
  Engine::Node& Trigger() const { return *_trigger; }
  // The running sweep; inactive while none runs.
  const Engine::Sequence& LightSequence() const { return _sequence; }

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Engine::Routine ActivateLightWaiter();
  void ActivateLight();
  // The beam test, on every update of the sweep.
  void Cast();
  // Turns `light` so its forward (+Z) points at `point` (world).
  static void AimAt(Engine::Node& light, const glm::vec3& point);
  // Stretches or shortens beam `index` so its lit end is at `point` (world, on its axis).
  void EndBeamAt(std::size_t index, const glm::vec3& point);
  void DeactivateLight();

  float _radius = 0.4f;
  Engine::Animator* _animator = nullptr;
  std::shared_ptr<const HelicopterSpotLightAnimation> _lightAnimation;
  std::vector<Engine::Node*> _spotLight;
  std::vector<Engine::Node*> _beams;
  // Each beam's authored local position and scale, given back at every reset.
  struct BeamRest {
    glm::vec3 position;
    glm::vec3 scale;
  };
  std::vector<BeamRest> _beamRest;
  std::vector<glm::quat> _lightRest;  // each light's authored local rotation
  Engine::Node* _trigger = nullptr;
  Engine::Sequence _sequence;
  Engine::RoutineHandle _lightWaiter;
  const std::int32_t _activate = Engine::StringToHash("Activate");
  const std::int32_t _reset = Engine::StringToHash("Reset");
};

}  // namespace Gameplay::Obstacles
