/*
 * Drives the parts of a run as one: building, obstacles, character, rope, car, camera and
 * dialogue. LoadLevel must come first, because the other steps use the building it makes.
 * StartGame, a capture and a finished level each hand a coroutine to the scene's CoroutineRunner,
 * which plays the spoken lines and moves in order. Captures and breaks arrive through MoveState's
 * static events, and both record the floor and the cause in _lose.
 */
#include "game/run/EnvironmentController.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/states/MoveState.h"
#include "game/flow/CoroutineRunner.h"
#include "game/level/LevelInfo.h"
#include "game/level/building/BuildingBuilder.h"
#include "game/level/obstacles/ObstaclesController.h"
#include "game/obstacles/police/Police.h"
#include "game/obstacles/roof/RoofPolice.h"
#include "game/presentation/camera/CameraController.h"
#include "game/run/car/Car.h"
#include "game/run/dialogue/DialogueSystem.h"
#include "game/run/rope/RopeController.h"

namespace Controllers {

using Gameplay::Animations::CharacterAnimationController;
using Gameplay::Character::MoveState;

// Reads nothing: no field of an authored record has an effect here.
void EnvironmentController::Settings::ReadFields(Engine::Assets::FieldReader&) {}

EnvironmentController::~EnvironmentController() {
  // The events are static and outlive this object, so a handler left behind would be called on a
  // destroyed controller.
  if (!_subscribed) return;
  MoveState::OnCaught.Unsubscribe(this, &EnvironmentController::Caught);
  MoveState::OnBreak.Unsubscribe(this, &EnvironmentController::Break);
}

void EnvironmentController::Inject(Engine::Di::Container& container) {
  // Each reference is resolved only while it is null, so one that was set beforehand is kept.
  if (!_cameraController)
    _cameraController = container.TryResolve<Packages::Cam::Scripts::CameraController>();
  if (!_builder) _builder = container.TryResolve<Level::Building::BuildingBuilder>();
  if (!_obstaclesController) _obstaclesController = container.TryResolve<Level::ObstaclesController>();
  if (!_characterController)
    _characterController = container.TryResolve<Gameplay::Character::CharacterController>();
  if (!_car) _car = container.TryResolve<Gameplay::Car>();
  if (!_ropeController) _ropeController = container.TryResolve<RopeController>();
  if (!_dialogueSystem) _dialogueSystem = container.TryResolve<Gameplay::DialogueSystem>();
}

void EnvironmentController::Initialize() {
  // A second call must not subscribe again, or one capture would start two capture routines.
  if (_subscribed) return;
  _subscribed = true;
  MoveState::OnCaught.Subscribe(this, &EnvironmentController::Caught);
  MoveState::OnBreak.Subscribe(this, &EnvironmentController::Break);
}

void EnvironmentController::LoadLevel(const Level::LevelInfo& info) {
  // The old obstacles go before the building whose floors they were loaded on.
  _obstaclesController->Reset();
  _obstaclesController->Clear();
  _builder->Clear();
  _builder->Build(info);
  // Floors and height bounds are read only after Build, so the obstacles, the character and the
  // rope all get the new building's values.
  _obstaclesController->Load(_builder->Floors(), info.obstacles);
  _characterController->Reset(_builder->HeightBounds());
  _ropeController->Load(_builder->HeightBounds().max.y);
  // After a win the car still stands where its escape ended, off the screen: the menu after
  // a win resets nothing else, so the new building gets its car back here.
  _car->Reset();
}

std::vector<Engine::MeshRenderer*> EnvironmentController::BuildingRenderers() const {
  return _builder->Renderers();
}

// Covers obstacles and car only; character, rope and camera are put back by MenuReset.
void EnvironmentController::Reset() {
  _obstaclesController->Reset();
  _car->Reset();
}

void EnvironmentController::MenuReset() {
  // The roof collider stays off in the menu until StartGame turns it on.
  _builder->ActivateRoofCollider(false);
  // A building may have no roof speaker, so it is checked here and in StartWaiter.
  if (auto* speaker = _builder->RoofSpeaker()) speaker->Reset();
  _characterController->Reset(_builder->HeightBounds());
  _ropeController->Reset();
  // Undoes the Detach that OnFinishReached does at the end of a won run.
  _ropeController->Attach();
  _cameraController->Reset();
}

void EnvironmentController::StartGame() {
  _builder->ActivateRoofCollider(true);
  // The character does not run yet: StartMove is the last step of this routine, after the roof
  // dialogue.
  Run(StartWaiter(), "the start");
}

void EnvironmentController::Tick() {
  // The character goes first, so the obstacles' tick comes after its step of the same frame.
  _characterController->Tick();
  _obstaclesController->Tick();
}

void EnvironmentController::LateTick() { _cameraController->LateTick(); }

void EnvironmentController::EndGame() { _characterController->EndGame(); }

// Returns the move to the finish position only. The jump to the car and the closing line start
// when that move ends and are not part of the sequence.
Engine::Sequence EnvironmentController::Complete() {
  _cameraController->MoveDown();
  _car->Launch();
  Engine::Node& robber = _characterController->GetNode();
  const glm::vec3 finish = _builder->FinishJumpPosition();
  Engine::TweenManager& tweens = Engine::Tweens::Of(robber.GetScene());
  Engine::Tween x = tweens.MoveX(robber, finish.x, kFinishMoveDuration);
  Engine::Tween y = tweens.MoveY(robber, finish.y, kFinishMoveDuration);
  // Attached to one of the two tweens, which last equally long; on both, the rope would be
  // detached and the escape started twice.
  y.OnComplete([this] { OnFinishReached(); });
  Engine::Sequence sequence = tweens.CreateSequence();
  // Join runs y together with x. Appending it instead would move the robber sideways first and
  // double the time.
  sequence.Append(x).Join(y);
  return sequence;
}

void EnvironmentController::OnFinishReached() {
  // The rope is let go before the routine makes the character jump to the car.
  _ropeController->Detach();
  Run(CompleteWaiter(), "the escape");
}

void EnvironmentController::Caught(Gameplay::Obstacles::Police* police) {
  Run(CaughtWaiter(police), "the capture");
}

// Only records the floor and cause; unlike the capture routine, it does not call Lose on the
// character.
void EnvironmentController::Break() { _lose = LoseInfo{FloorOfCharacter(), kConditioner}; }

// Uses the position at the moment of the call, so it has to be asked before the character is moved
// elsewhere.
int EnvironmentController::FloorOfCharacter() const {
  return _builder->GetFloorNumber(_characterController->Position());
}

// `what` serves only the error text. Without a runner the routine is dropped, and so are the steps
// that would have followed in it.
void EnvironmentController::Run(Engine::Routine routine, const char* what) {
  Others::CoroutineRunner* runner = Others::CoroutineRunner::Instance();
  if (!runner) {
    Engine::Log::Error(std::string("EnvironmentController: no CoroutineRunner in the scene; ") + what +
                       " does not play");
    return;
  }
  runner->Run(std::move(routine));
}

Engine::Routine EnvironmentController::StartWaiter() {
  _characterController->StartTransition();
  Gameplay::Obstacles::RoofPolice* speaker = _builder->RoofSpeaker();
  // Without a speaker the routine goes straight to the character's own line.
  if (speaker) {
    speaker->Move();
    co_await _dialogueSystem->SayRoof(*speaker, 0, false);
  }
  co_await _dialogueSystem->SayRoof(*_characterController, 1, false);
  _characterController->StartMove();
}

Engine::Routine EnvironmentController::CaughtWaiter(Gameplay::Obstacles::Police* police) {
  // Held weakly: the officer is a pooled object and may be gone by the time a wait ends.
  const Engine::Weak<Gameplay::Obstacles::Police> officer(police);
  // Decided once, before any wait, so the recorded cause holds even if the officer disappears
  // later. A null `police` counts as a helicopter capture and skips the officer's line.
  const bool byOfficer = officer.Get() != nullptr;
  _lose = LoseInfo{FloorOfCharacter(), byOfficer ? kPolice : kHelicopter};
  if (byOfficer) co_await _dialogueSystem->SayCaught(*officer.Get(), 0, false);
  // Without an animation controller the character's line follows at once.
  if (CharacterAnimationController* animation = _characterController->Animation())
    co_await animation->SetTriggerWaiter(CharacterAnimationController::Caught, false);
  co_await _dialogueSystem->SayCaught(*_characterController, 1, true);
  // Comes last, after the animation and both lines, when _lose has long been filled in.
  _characterController->Lose();
}

Engine::Routine EnvironmentController::CompleteWaiter() {
  // The line is spoken only after the jump has finished.
  co_await _characterController->JumpToCar(_car->GetNode());
  co_await _dialogueSystem->SayComplete(*_car, 0, false);
}

}  // namespace Controllers
