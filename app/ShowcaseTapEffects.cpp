/*
 * When the pointer goes down, moves one shared burst to the touched point and replays it, then
 * fires the optional animator trigger, the sound and the pulse. A press taken by the UI, or a
 * missing burst or camera, ends the update before any effect.
 */
#include "app/ShowcaseTapEffects.h"

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Haptics.h"
#include "engine/ui/UiSystem.h"
#include "game/presentation/AudioController.h"

namespace App {

void ShowcaseTapEffects::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("burst", _burst);
  fields.Require("camera", _camera);
  fields.Read("clip", _clip);
  fields.Read("depth", _depth);
  fields.Read("animator", _animator);
  fields.Read("trigger", _trigger);
}

void ShowcaseTapEffects::Update() {
  if (!Engine::Input::PointerWentDown()) return;
  // A press the UI took (a button) is not a tap on the scene.
  if (auto* ui = GetScene().FindSystem<Engine::UiSystem>(); ui && ui->PressedNode()) return;
  Engine::ParticleSystem* burst = _burst.Get();
  Engine::Camera* camera = _camera.Get();
  if (!burst || !camera) return;
  const glm::vec2 pointer = Engine::Input::PointerPosition();
  // The third coordinate is the distance from the camera: at the default of 8 the burst appears 8
  // metres in front, under the pointer.
  burst->GetNode().SetPosition(camera->ScreenToWorldPoint({pointer.x, pointer.y, _depth}));
  // Rewound first, so a tap during a running burst starts it over.
  burst->SetTime(0.0f);
  burst->Play();
  if (Engine::Animator* animator = _animator.Get()) animator->SetTrigger(_trigger);
  if (auto* audio = Controllers::AudioController::Instance()) {
    if (_clip) audio->PlayClip(*_clip);
    audio->DelayedTapticImpact(Engine::Services::ImpactStyle::Light);
  }
}

}  // namespace App
