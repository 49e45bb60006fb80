/*
 * Turns game events into short visual effects. Initialize subscribes to the punch and loot events,
 * whose handlers take a pooled effect from the PoolManager and place it under the container node;
 * a punch also shakes the camera. The celebration works differently: it is one node of the scene,
 * switched on and off by direct calls. Settings and camera come from Inject, and OnDestroy undoes
 * the subscriptions.
 */
#include "game/presentation/EffectsManager.h"

#include "game/presentation/OptionsController.h"

#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/render/ParticleSystem.h"
#include "game/character/states/PickBonusState.h"
#include "game/foundation/PoolManager.h"
#include "game/obstacles/police/Police.h"
#include "game/presentation/MotionEffects.h"
#include "game/presentation/PoolEffect.h"
#include "game/presentation/camera/CameraController.h"

namespace Managers {

using Gameplay::Character::FSM::PickBonusState;
using Gameplay::Obstacles::Police;

namespace {
constexpr glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
}

void EffectsManager::Settings::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("kickShakeAmplitude", kickShakeAmplitude);
  // Written as a negated comparison so that NaN is refused along with negative numbers.
  if (!(kickShakeAmplitude >= 0.0f)) fields.Fail("kickShakeAmplitude", "expected world units, 0 or more");
  fields.Read("kickShakeDuration", kickShakeDuration);
  if (!(kickShakeDuration >= 0.0f)) fields.Fail("kickShakeDuration", "expected seconds, 0 or more");
  fields.Require("punchEffect", punchEffect);
  // Built asleep in a scratch scene: the pool pops the template as a PoolEffect, so its root
  // must carry one.
  Engine::Assets::ComponentRegistry* registry = punchEffect->Context().Database().Components();
  if (!registry) return;  // the prefab could not have loaded without one
  Engine::Scene scratch;
  Engine::Node& holder = scratch.CreateNode("holder");
  // Switched off before the template is built under it, so the trial copy does not become active.
  // The copy goes away with the scratch scene on return.
  holder.SetActive(false);
  if (!punchEffect->Instantiate(scratch, *registry, &holder).Get<Pool::PoolEffect>())
    fields.Fail("punchEffect", "the template \"" + punchEffect->Context().AssetPath() +
                                   "\" needs a \"PoolEffect\" component on its root node");
}

void EffectsManager::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("completeEffect", _completeEffect);
}

void EffectsManager::Inject(Engine::Di::Container& container) {
  if (const Settings* settings = container.TryResolve<Settings>()) _settings = *settings;
  if (!_camera) _camera = container.TryResolve<Packages::Cam::Scripts::CameraController>();
}

void EffectsManager::Initialize() {
  // A second subscription would show each effect twice.
  if (_subscribed) return;
  _container = GetScene().Find(kContainerName);
  if (!_container)
    Engine::Log::Error(std::string("EffectsManager: the scene has no object named \"") + kContainerName +
                       "\"; effects are placed as scene roots");
  // These events are static and outlive the scene, so OnDestroy has to remove both handlers or a
  // later punch would call a destroyed component.
  Police::OnPunched.Subscribe(this, &EffectsManager::ShowPunchEffect);
  PickBonusState::OnLootPicked.Subscribe(this, &EffectsManager::ShowLootEffect);
  _subscribed = true;
}

void EffectsManager::OnDestroy() {
  if (!_subscribed) return;
  Police::OnPunched.Unsubscribe(this, &EffectsManager::ShowPunchEffect);
  PickBonusState::OnLootPicked.Unsubscribe(this, &EffectsManager::ShowLootEffect);
  _subscribed = false;
}

void EffectsManager::ShowPunchEffect(glm::vec3 position) {
  // Takes the same pooled path as loot. Without a punch template nothing is shown, but the camera
  // still shakes.
  ShowLootEffect(_settings.punchEffect.get(), position);
  // The switch is read at each punch, so a changed option counts from the next kick.
  if (_camera && Presentation::MotionEffects::Current().kickShake)
    _camera->Shake(_settings.kickShakeAmplitude, _settings.kickShakeDuration);
}

void EffectsManager::ShowLootEffect(const Engine::Assets::Prefab* effect, glm::vec3 position) {
  Pool::PoolManager* pool = Pool::PoolManager::Instance();
  // The pool is looked up per call; without one the effect is skipped.
  if (!effect || !pool) return;
  pool->PopOrCreate<Pool::PoolEffect>(*effect, position, kIdentity, _container);
}

void EffectsManager::ShowCompleteEffect() {
  // The confetti bursts are the celebration's motion: under reduced motion the card alone says it.
  if (Controllers::OptionsController::ReducedMotion()) return;
  if (_completeEffect) _completeEffect->GetNode().SetActive(true);
}

// Does not ask about reduced motion, so an effect already showing when the option is turned on can
// still be hidden.
void EffectsManager::HideCompleteEffect() {
  if (_completeEffect) _completeEffect->GetNode().SetActive(false);
}

}  // namespace Managers
