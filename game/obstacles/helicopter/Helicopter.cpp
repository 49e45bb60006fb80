#include "game/obstacles/helicopter/Helicopter.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/foundation/Layer.h"

namespace Gameplay::Obstacles {

void Helicopter::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("radius", _radius);
  if (!(_radius > 0.0f)) fields.Fail("radius", "the beam's sphere cast needs a radius above 0");
  fields.Require("animator", _animator);

  // An asset path shares one sweep among templates; an object keeps it in this prefab.
  if (const nlohmann::json* value = fields.Take("lightAnimation")) {
    const Engine::Assets::JsonPath where(fields.Path(), "lightAnimation");
    if (value->is_object()) {
      auto inlined = std::make_shared<HelicopterSpotLightAnimation>();
      fields.ReadValue(*value, where, *inlined);
      _lightAnimation = std::move(inlined);
    } else {
      fields.ReadValue(*value, where, _lightAnimation);
    }
  } else {
    fields.Fail(fields.Path(), "missing required field \"lightAnimation\"");
  }

  fields.Require("spotLight", _spotLight);
  if (_spotLight.empty()) fields.Fail("spotLight", "a helicopter has at least one searchlight");
  fields.Require("trigger", _trigger);
  fields.Read("beams", _beams);
  if (_beams.size() > _spotLight.size()) fields.Fail("beams", "one beam at most for each searchlight");
}

void Helicopter::Awake() {
  _beamRest.clear();
  for (const Engine::Node* beam : _beams) _beamRest.push_back({beam->LocalPosition(), beam->LocalScale()});
  // The lights' authored aim, which every sweep starts from: a sweep stopped part-way (the
  // beam met the robber, the level ended) leaves them turned, and a reused helicopter would
  // otherwise start its next sweep from there.
  _lightRest.clear();
  for (const Engine::Node* light : _spotLight) _lightRest.push_back(light->LocalRotation());
  // The start state of every clone, fresh or reused: nothing lit, nothing to touch.
  DeactivateLight();
}

void Helicopter::Activate() {
  _animator->SetTrigger(_activate);
  _lightWaiter = StartRoutine(ActivateLightWaiter());
}

Engine::Routine Helicopter::ActivateLightWaiter() {
  co_await Engine::NextFrame{};  // the animator takes the trigger in this frame's evaluation
  co_await Engine::Seconds{_animator->GetCurrentStateInfo(0).length};
  _lightWaiter = {};
  ActivateLight();
}

void Helicopter::ActivateLight() {
  // A sweep still running (woken twice without a reset) would turn the lights against the
  // new one and keep casting: only one sweep per helicopter.
  _sequence.Kill();
  for (Engine::Node* light : _spotLight) light->SetActive(true);
  _sequence = _lightAnimation->Play(_spotLight);
  _sequence.OnUpdate([this] { Cast(); });
}

void Helicopter::Cast() {
  const Engine::PhysicsWorld* physics = GetScene().FindSystem<Engine::PhysicsWorld>();
  if (!physics) return;  // no bodies in the scene: nothing the beam could find
  const Engine::Node& beam = *_spotLight.front();
  Engine::RaycastHit hit;
  if (!physics->SphereCast(beam.Position(), _radius, beam.Forward(), kCastDistance, hit,
                           Constants::Layer::PlayerMask()))
    return;
  _trigger->SetPosition(hit.point);
  _trigger->SetActive(true);
  // The sphere finds him up to its radius off the beam's axis: the lights turn onto the
  // point it touched, so the player sees the beam on him, not beside him.
  for (Engine::Node* light : _spotLight) AimAt(*light, hit.point);
  for (std::size_t i = 0; i < _beams.size(); ++i) EndBeamAt(i, hit.point);
  // Killed without completing: the lights stay on the robber and this is the last cast.
  _sequence.Kill();
}

void Helicopter::AimAt(Engine::Node& light, const glm::vec3& point) {
  const glm::vec3 toPoint = point - light.Position();
  const float distance = glm::length(toPoint);
  if (distance < 1e-4f) return;
  const glm::vec3 forward = toPoint / distance;
  // Any up that is not the beam itself: the cone is round, its roll does not show.
  const glm::vec3 up =
      std::abs(forward.y) < 0.99f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
  light.SetRotation(glm::quatLookAtLH(forward, up));
}

// A beam is a cone along its light's +Z (its mesh's height axis, `scale.y`, turned onto Z),
// its tip towards the lamp: the lit end moves to `point` on that axis, the tip stays.
void Helicopter::EndBeamAt(std::size_t index, const glm::vec3& point) {
  Engine::Node& beam = *_beams[index];
  const BeamRest& rest = _beamRest[index];
  const float tip = rest.position.z - 0.5f * rest.scale.y;
  const float end = _spotLight[index]->InverseTransformPoint(point).z;
  if (!(end > tip)) return;
  beam.SetLocalScale({rest.scale.x, end - tip, rest.scale.z});
  beam.SetLocalPosition({rest.position.x, rest.position.y, 0.5f * (tip + end)});
}

void Helicopter::DeactivateLight() {
  for (std::size_t i = 0; i < _beams.size() && i < _beamRest.size(); ++i) {
    _beams[i]->SetLocalPosition(_beamRest[i].position);
    _beams[i]->SetLocalScale(_beamRest[i].scale);
  }
  if (_trigger) _trigger->SetActive(false);
  _sequence.Kill();
  for (std::size_t i = 0; i < _spotLight.size(); ++i) {
    _spotLight[i]->SetActive(false);
    if (i < _lightRest.size()) _spotLight[i]->SetLocalRotation(_lightRest[i]);
  }
}

void Helicopter::Reset() {
  // A wake request the animator never took (woken twice) would fly the helicopter in again.
  _animator->ResetTrigger(_activate);
  _animator->SetTrigger(_reset);
  // A light wait still pending would light a helicopter that has just been sent back to
  // Waiting, and the next Activate would start a second sweep beside it.
  StopRoutine(_lightWaiter);
  _lightWaiter = {};
  DeactivateLight();
}

void Helicopter::OnDisable() {
  // Tweens outlive their node's activation: a helicopter given back to the pool mid-sweep
  // would go on turning its lights and casting from the pool. Switched off means Waiting.
  DeactivateLight();
}

void Helicopter::OnDestroy() { _sequence.Kill(); }

Helicopter::Phase Helicopter::CurrentPhase() const {
  if (GetScene().Routines().IsRunning(_lightWaiter)) return Phase::Arriving;
  if (_sequence.IsActive()) return Phase::Sweeping;
  if (_trigger && _trigger->ActiveSelf()) return Phase::Locked;
  return Phase::Waiting;
}

}  // namespace Gameplay::Obstacles
