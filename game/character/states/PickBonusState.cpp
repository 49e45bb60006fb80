/*
 * Carries a loot pick from arrival to payoff. Entering the state tweens the robber to the bonus
 * held by the controller; the tween's completion starts the pick animation and a coroutine, which
 * waits, announces the loot, calls the controller's PickBonus and sends the machine back to
 * moving. The state's path hash, stored on entry, lets the later steps notice that the machine has
 * moved on.
 */
#include "game/character/states/PickBonusState.h"

#include "engine/animation/Animator.h"
#include "engine/assets/FieldReader.h"
#include "engine/services/Haptics.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/flow/CoroutineRunner.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/presentation/AudioController.h"

namespace Gameplay::Character::FSM {

Engine::Event<const Engine::Assets::Prefab*, glm::vec3> PickBonusState::OnLootPicked;

// The tween's completion captures this, so it must not fire once the state is gone.
PickBonusState::~PickBonusState() { _snap.Kill(false); }

void PickBonusState::ReadFields(Engine::Assets::FieldReader& fields) {
  // The negated comparison below also refuses NaN.
  fields.Read("snapSpeed", snapSpeed);
  // A speed-based tween at no speed would never arrive.
  if (!(snapSpeed > 0.0f)) fields.Fail("snapSpeed", "must be above 0");
}

void PickBonusState::Initialize(Engine::Animator& machine) {
  StateMachineState::Initialize(machine);
  _controller = GetOnMachineNode<CharacterController>();
}

void PickBonusState::OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo& state, int) {
  _pickState = state.fullPathHash;
  if (!_controller) return;
  Obstacles::Bonus* bonus = _controller->bonus.Get();
  if (!bonus || !_controller->Move()) {
    // Nothing left to take (the loot went away): back to moving rather than hanging here.
    if (Machine()) Machine()->SetTrigger(StartMoveHash);
    return;
  }
  // Duration follows distance: 3 units at a snapSpeed of 6 take 0.5 seconds.
  _snap = _controller->Move()->Snap(bonus->SnapPosition(), snapSpeed);
  _snap.OnComplete([this] { Pick(); });
}

bool PickBonusState::StillPicking(const CharacterController& controller, std::int32_t pickState) {
  const auto* machine = controller.GetNode().Get<Engine::Animator>();
  return machine && machine->GetCurrentStateInfo().fullPathHash == pickState;
}

void PickBonusState::Pick() {
  if (!_controller || !StillPicking(*_controller, _pickState)) return;
  if (_controller->Animation())
    _controller->Animation()->SetTrigger(Animations::CharacterAnimationController::Pick);
  if (auto* runner = Others::CoroutineRunner::Instance()) runner->Run(PickWaiter());
}

Engine::Routine PickBonusState::PickWaiter() {
  return PickWaiter(Engine::Weak<CharacterController>(_controller), _pickState);
}

// Both parameters are taken by value, so they live in the coroutine's frame across its waits.
Engine::Routine PickBonusState::PickWaiter(Engine::Weak<CharacterController> controller,
                                           std::int32_t pickState) {
  if (Animations::CharacterAnimationController* animation = controller->Animation())
    co_await animation->TakenWaiter(Animations::CharacterAnimationController::Pick);
  else
    co_await Engine::NextFrame{};
  // The character may have been destroyed during the wait.
  if (!controller) co_return;
  float length = controller->Animation() ? controller->Animation()->EnteringStateLength() : 0.0f;
  // A length of 0.6 waits 0.6 seconds; 1.0 or longer waits only 0.25.
  co_await Engine::Seconds{length < 1.0f ? length : 0.25f};
  CharacterController* character = controller.Get();
  // If the state was left meanwhile, there is no haptic, no event and no StartMove trigger to fire
  // from a later state.
  if (!character || !StillPicking(*character, pickState)) co_return;
  if (auto* audio = Controllers::AudioController::Instance())
    audio->TapticNotification(Engine::Services::NotificationType::Success);
  if (OnLootPicked.HasHandlers()) {
    Obstacles::Bonus* bonus = character->bonus.Get();
    // Handlers get a null prefab when the bonus has gone.
    OnLootPicked.Raise(bonus ? bonus->Effect() : nullptr, character->Position());
  }
  character->PickBonus();
  if (auto* machine = character->GetNode().Get<Engine::Animator>()) machine->SetTrigger(StartMoveHash);
}

}  // namespace Gameplay::Character::FSM
