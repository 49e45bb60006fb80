#pragma once
// A robber built from the shipped animators: a root with the logic machine and the
// StateMachine, a model below it with the model machine, CharacterAnimationController and
// the posed limbs. The logic machine's states carry stand-ins that journal their callbacks
// (the real state behaviours are tested with their own Parts).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "game/GameComponents.h"
#include "game/character/CharacterRegistration.h"
#include "game/presentation/CompleteEffectEvent.h"
#include "game/character/animation/CharacterAnimationController.h"
#include "game/character/fsm/StateMachine.h"
#include "game/character/fsm/StateMachineState.h"
#include "game/flow/CoroutineRunner.h"
#include "game/flow/StartAction.h"

namespace CharacterFsmTest {

// Stands in for the character controller that the real states look up on the root.
struct FakeController : Engine::Component {};

inline constexpr std::string_view kLogicStates[] = {"RoofRest",  "RoofJump", "Move", "Boost",
                                                    "PickBonus", "Caught",   "Lose", "Victory"};
inline constexpr std::string_view kModelStates[] = {"Idle",     "Start",  "Hang", "PushOff", "Fever",
                                                    "PickLoot", "Caught", "Fall", "ToCar",   "Victory"};

template <std::size_t N>
std::string NameOf(const Engine::AnimatorStateInfo& info, const std::string_view (&names)[N]) {
  for (std::string_view name : names)
    if (info.IsName(name)) return std::string(name);
  return "?";
}

// Journals "<State>.enter" / "<State>.exit" and keeps what Initialize handed it.
struct JournalState : Gameplay::Character::FSM::StateMachineState {
  static inline std::vector<std::string> journal;
  FakeController* controller = nullptr;
  int initializeCalls = 0;

  // A stand-in sits where the real state's tuning is authored: it takes those fields unread.
  void ReadFields(Engine::Assets::FieldReader& fields) {
    std::vector<std::string> keys;
    for (const auto& item : fields.Json().items()) keys.push_back(item.key());
    for (const std::string& key : keys) fields.Ignore(key);
  }

  void Initialize(Engine::Animator& machine) override {
    StateMachineState::Initialize(machine);
    controller = GetOnMachineNode<FakeController>();
    ++initializeCalls;
  }
  void OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo& state, int) override {
    journal.push_back(NameOf(state, kLogicStates) + ".enter");
  }
  void OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo& state, int) override {
    journal.push_back(NameOf(state, kLogicStates) + ".exit");
  }
};

// Runs the sequence `make()` returns from inside the routine phase of the next frame, where
// the run's own sequences call it; returns how many frames after that one it ended (-1: not
// within 100).
template <typename MakeSequence>
int FramesUntilDone(Others::CoroutineRunner& runner, Engine::FrameLoop& loop, float delta,
                    MakeSequence make) {
  bool done = false;
  auto outer = [](MakeSequence make, bool* done) -> Engine::Routine {
    co_await Engine::NextFrame{};
    co_await make();
    *done = true;
  };
  runner.Run(outer(make, &done));
  loop.Step(delta);  // the sequence starts here
  for (int frames = 0; frames <= 100; ++frames) {
    if (done) return frames;
    loop.Step(delta);
  }
  return -1;
}

inline constexpr const char* kBehaviourNames[] = {
    "RoofJumpState", "MoveState", "BoostState", "PickBonusState", "CaughtState", "LoseState", "VictoryState"};

struct RobberFixture : testing::Test {
  Engine::Assets::ComponentRegistry components;
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::AssetDatabase database{std::string(RAPPEL_SOURCE_DIR) + "/assets", &components};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Others::CoroutineRunner& runner = scene.CreateNode("Runner").AddComponent<Others::CoroutineRunner>();

  Engine::Node* robber = nullptr;
  Engine::Animator* logic = nullptr;
  Engine::Animator* model = nullptr;
  Gameplay::Character::FSM::StateMachine* stateMachine = nullptr;
  Gameplay::Animations::CharacterAnimationController* animation = nullptr;

  RobberFixture() {
    Game::RegisterCharacterComponents(components);
    components.Register<FakeController>("FakeController");
    components.Register<Presentation::CompleteEffectEvent>("CompleteEffectEvent");
    behaviours.Register<Gameplay::Animations::StartAction>("StartAction");
    for (const char* name : kBehaviourNames) behaviours.Register<JournalState>(name);
    Engine::RegisterAnimationAssets(database, components, behaviours);
    database.SetJson("prefabs/test_robber", nlohmann::json::parse(R"({
      "name": "Robber",
      "components": [
        { "type": "Animator", "controller": "animators/robber/logic" },
        { "type": "StateMachine" },
        { "type": "FakeController" }
      ],
      "children": [
        { "name": "Model",
          "components": [
            { "type": "Animator", "controller": "animators/robber/model" },
            { "type": "CharacterAnimationController", "animator": "@Model:Animator" },
            { "type": "CompleteEffectEvent" }
          ],
          "children": [
            { "name": "Body", "position": [0, 1, 0], "children": [
              { "name": "Chest", "children": [{ "name": "Head" }, { "name": "LeftArm" }, { "name": "RightArm" }] },
              { "name": "LeftLeg", "children": [{ "name": "LeftShin" }] },
              { "name": "RightLeg", "children": [{ "name": "RightShin" }] }
            ] }
          ] }
      ] })"));
  }
  ~RobberFixture() override {
    JournalState::journal.clear();
    Gameplay::Animations::StartAction::OnComplete.Clear();
  }

  // Instantiates the robber and initializes his state machine, as the character controller does.
  void Build() {
    robber = &database.Load<Engine::Assets::Prefab>("prefabs/test_robber")->Instantiate(scene, components);
    logic = robber->Get<Engine::Animator>();
    stateMachine = robber->Get<Gameplay::Character::FSM::StateMachine>();
    Engine::Node* modelNode = robber->FindChild("Model");
    model = modelNode->Get<Engine::Animator>();
    animation = modelNode->Get<Gameplay::Animations::CharacterAnimationController>();
    stateMachine->Initialize();
  }

  void Frames(int count, float delta = 1.0f / 60.0f) { loop.Run(count, delta); }
  std::string LogicState() const { return NameOf(logic->GetCurrentStateInfo(), kLogicStates); }
  std::string ModelState() const { return NameOf(model->GetCurrentStateInfo(), kModelStates); }
};

}  // namespace CharacterFsmTest
