// The move state: descent and steering in drag steps, chained push-offs while the finger is
// down, what each contact means, and subscriptions that last only while the state is current.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterFsmFixture.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/RopeAssets.h"
#include "game/character/CharacterRegistration.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/input/InputHandler.h"
#include "game/character/movement/CharacterMoveController.h"
#include "game/character/states/MoveState.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/police/Police.h"

using namespace CharacterFsmTest;
using Engine::InputEvent;
using Gameplay::Character::CharacterController;
using Gameplay::Character::CharacterMoveController;
using Gameplay::Character::InputHandler;
using Gameplay::Character::InputResult;
using Gameplay::Character::MoveState;
using Gameplay::Obstacles::Police;

namespace {

constexpr float kFrame = 0.125f;  // exact in binary: distances per frame compare exactly

struct MoveStateTest : testing::Test {
  Engine::Assets::ComponentRegistry components;
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::AssetDatabase database{std::string(RAPPEL_SOURCE_DIR) + "/assets", &components};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::PhysicsWorld& physics = scene.GetOrAddSystem<Engine::PhysicsWorld>();

  Engine::Node* robber = nullptr;
  CharacterController* controller = nullptr;
  CharacterMoveController* move = nullptr;
  Engine::Animator* logic = nullptr;
  MoveState* state = nullptr;
  std::vector<std::string> outcomes;  // "caught:<officer or none>", "break"

  MoveStateTest() {
    Engine::Input::Reset();
    scene.GetOrAddSystem<Engine::InputSystem>();
    Engine::RegisterPhysicsComponents(components);
    Engine::RegisterRenderAssets(database, components);
    Engine::RegisterRopeComponents(components);
    Engine::RegisterAnimationAssets(database, components, behaviours);
    Game::RegisterGameComponents(components);
    Game::RegisterGameAssetLoaders(database);
    // The real move state among stand-ins for the others, so an outcome only records itself.
    behaviours.Register<Gameplay::Animations::StartAction>("StartAction");
    behaviours.Register<MoveState>("MoveState");
    for (std::string_view name : kBehaviourNames)
      if (name != "MoveState") behaviours.Register<JournalState>(std::string(name));
    scene.CreateNode("Input").AddComponent<InputHandler>();
    MoveState::OnCaught.Subscribe([this](Police* police) {
      outcomes.push_back("caught:" + (police ? police->GetNode().Name() : std::string("none")));
    });
    MoveState::OnBreak.Subscribe([this] {
      // The break is announced before the state asks to leave for "Lose".
      outcomes.push_back(logic->IsTriggerSet(MoveState::kLose) ? "break after lose" : "break");
    });
  }
  ~MoveStateTest() override {
    MoveState::OnCaught.Clear();
    MoveState::OnBreak.Clear();
    InputHandler::OnDown.Clear();
    InputHandler::OnDrag.Clear();
    InputHandler::OnUp.Clear();
    CharacterController::OnMoveDown.Clear();
    CharacterController::OnLose.Clear();
    CharacterController::OnWin.Clear();
    Gameplay::Animations::StartAction::OnComplete.Clear();
    JournalState::journal.clear();
    Engine::Input::Reset();
  }

  // The robber at `position`, initialized, in the move state.
  void Build(const glm::vec3& position = {0, 10, -0.25f}) {
    robber = &database.Load<Engine::Assets::Prefab>("prefabs/robber/robber")
                  ->Instantiate(scene, components, position, glm::quat(1, 0, 0, 0), nullptr);
    controller = robber->Get<CharacterController>();
    move = robber->Get<CharacterMoveController>();
    logic = robber->Get<Engine::Animator>();
    controller->Initialize();
    ASSERT_EQ(logic->GetBehaviours<MoveState>().size(), 1u);
    state = logic->GetBehaviours<MoveState>()[0];
    state->downSpeed = 2.0f;
    state->widthSpeed = 4.0f;
    state->widthSensitivity = 5.0f;
    state->widthBounds = {-2.0f, 2.0f};
    EnterMove();
  }
  void EnterMove() {
    logic->Play("Move");
    Step();
    ASSERT_TRUE(logic->GetCurrentStateInfo().IsName("Move"));
  }
  void Pointer(InputEvent::Type type, glm::vec2 position = {540, 960}) {
    Engine::Input::Queue(InputEvent::Pointer(type, position));
  }
  void Step() { loop.Step(kFrame); }

  // A collider tagged `tag` on a new node under `parent` (the scene root when null).
  Engine::Collider& Volume(const std::string& tag, Engine::Node* parent = nullptr, bool trigger = true) {
    Engine::Node& node = scene.CreateNode(tag + "Volume");
    if (parent) node.SetParent(parent);
    node.SetTag(tag);
    auto& box = node.AddComponent<Engine::BoxCollider>();
    box.SetTrigger(trigger);
    return box;
  }
  Engine::Collision Contact(Engine::Collider& other) const {
    Engine::Collision collision;
    collision.collider = &other;
    return collision;
  }
  std::vector<std::string> SetTriggers() const {
    std::vector<std::string> set;
    for (const Engine::AnimatorParameter& parameter : logic->Parameters())
      if (parameter.type == Engine::AnimatorParameterType::Trigger && logic->IsTriggerSet(parameter.hash))
        set.push_back(parameter.name);
    return set;
  }
};

TEST_F(MoveStateTest, OnlyDragStepsDescendAndSteer) {
  Build({1, 10, -0.25f});
  for (int i = 0; i < 3; ++i) Step();  // finger up
  EXPECT_EQ(controller->Position(), glm::vec3(1, 10, -0.25f));

  Pointer(InputEvent::Type::PointerDown, {540, 960});
  Step();  // the press itself does not move him
  EXPECT_FLOAT_EQ(controller->Position().y, 10.0f);
  EXPECT_TRUE(state->IsActive());
  EXPECT_FLOAT_EQ(state->TargetWidthPosition(), 1.0f);

  Step();  // held still: down by downSpeed × frame time, x stays on the unchanged target
  EXPECT_FLOAT_EQ(controller->Position().y, 10.0f - 2.0f * kFrame);
  EXPECT_FLOAT_EQ(controller->Position().x, 1.0f);

  // A drag of 0.1 screen heights (96 of 960 pixels) to the right moves the target 0.5; he follows at 4 per
  // second.
  Pointer(InputEvent::Type::PointerMove, {540 + 96, 960});
  Step();
  EXPECT_FLOAT_EQ(state->TargetWidthPosition(), 1.5f);
  EXPECT_FLOAT_EQ(controller->Position().x, 1.5f);
  EXPECT_FLOAT_EQ(controller->Position().y, 10.0f - 2 * 2.0f * kFrame);

  // Farther than one frame's reach: he moves at most widthSpeed × frame time, the target is clamped.
  Pointer(InputEvent::Type::PointerMove, {540 + 96 + 192, 960});
  Step();
  EXPECT_FLOAT_EQ(state->TargetWidthPosition(), 2.0f);  // 1.5 + 0.2 × 5 = 2.5, clamped
  EXPECT_FLOAT_EQ(controller->Position().x, 2.0f);

  Pointer(InputEvent::Type::PointerUp, {828, 960});
  Step();
  const glm::vec3 released = controller->Position();
  Step();
  Step();
  EXPECT_FALSE(state->IsActive());
  EXPECT_EQ(controller->Position().y, released.y);
}

TEST_F(MoveStateTest, ATouchStartedOutsideTheBoundsIsClampedByTheFirstDragStep) {
  Build({3, 10, -0.25f});
  Pointer(InputEvent::Type::PointerDown);
  Step();
  EXPECT_FLOAT_EQ(state->TargetWidthPosition(), 3.0f);
  Step();
  EXPECT_FLOAT_EQ(state->TargetWidthPosition(), 2.0f);
  EXPECT_FLOAT_EQ(controller->Position().x, 3.0f - 4.0f * kFrame);
  Step();
  EXPECT_FLOAT_EQ(controller->Position().x, 2.0f);
}

TEST_F(MoveStateTest, ANewTouchSteersFromWhereTheRobberIs) {
  Build({0, 10, -0.25f});
  Pointer(InputEvent::Type::PointerDown, {540, 960});
  Step();
  Pointer(InputEvent::Type::PointerMove, {540 + 192, 960});  // target 1, reached in two frames
  Step();
  Pointer(InputEvent::Type::PointerUp, {732, 960});
  Step();
  EXPECT_FLOAT_EQ(controller->Position().x, 0.5f);
  Pointer(InputEvent::Type::PointerDown, {100, 100});
  Step();
  EXPECT_FLOAT_EQ(state->TargetWidthPosition(), 0.5f);
}

TEST_F(MoveStateTest, AHeldFingerChainsPushOffsAndAReleaseLetsTheLastOneFinish) {
  Build();
  Step();
  EXPECT_TRUE(move->PushOffOver());  // finger up: no push-off

  Pointer(InputEvent::Type::PointerDown);
  Step();
  Step();
  EXPECT_FALSE(move->PushOffOver());
  EXPECT_EQ(move->RunningPushOffCount(), 1);

  // A push-off lasts 2 × 0.3 s; while the finger stays down the next one starts in the frame
  // the last one ends, so no frame ends without one running.
  int finished = 0;
  move->OnPushOver.Subscribe([&finished] { ++finished; });
  for (int i = 0; i < 12; ++i) {
    Step();
    EXPECT_FALSE(move->PushOffOver());
    EXPECT_EQ(move->RunningPushOffCount(), 1);
  }
  EXPECT_GE(finished, 2);

  Pointer(InputEvent::Type::PointerUp);
  Step();
  EXPECT_FALSE(move->PushOffOver());  // the running one plays to its end
  for (int i = 0; i < 8; ++i) Step();
  EXPECT_TRUE(move->PushOffOver());
  EXPECT_EQ(move->RunningPushOffCount(), 0);
}

TEST_F(MoveStateTest, EnteringWithTheFingerDownPushesOffWithoutANewPress) {
  Build();
  Pointer(InputEvent::Type::PointerDown);
  Step();
  logic->Play("Boost");  // a boost or a pick, the finger kept down
  Step();
  ASSERT_FALSE(logic->GetCurrentStateInfo().IsName("Move"));
  move->StopPushOff();
  move->SetPushOffOver(true);
  EnterMove();
  Step();
  EXPECT_TRUE(state->IsActive());
  EXPECT_FALSE(move->PushOffOver());
}

TEST_F(MoveStateTest, AfterAnOverlapChainedPushOffsReturnToOneSwingAtATime) {
  Build();
  state->pushOffAnimation = {0.25f, {-0.25f, -1.0f}, Engine::Ease::Linear, Engine::Ease::Linear};  // 4 frames
  std::vector<int> ends;
  int frame = 0;
  move->OnPushOver.Subscribe([&] { ends.push_back(frame); });
  Pointer(InputEvent::Type::PointerDown);
  Step();
  Step();  // the chain's first push-off starts here
  Step();
  Step();
  // A boost or a roof jump pushes off on entry, over the one running.
  move->StartPushOff(state->pushOffAnimation);
  for (frame = 0; frame < 24; ++frame) {
    Step();
    EXPECT_LE(move->RunningPushOffCount(), 2);
  }
  // Both end, then the held finger chains one swing at a time: the robber comes back to the
  // wall between push-offs, and haptics and money bursts keep one push-off's spacing.
  ASSERT_GE(ends.size(), 4u);
  for (std::size_t i = 2; i < ends.size(); ++i) EXPECT_GE(ends[i] - ends[i - 1], 4) << "end " << i;
  EXPECT_EQ(move->RunningPushOffCount(), 1);
}

TEST_F(MoveStateTest, AFingerHeldSinceTheMenuDescendsOnceTheMoveStateBegins) {
  Build({0.5f, 10, -0.25f});
  logic->Play("RoofJump");  // the roof exchange: no move state yet
  Step();
  Pointer(InputEvent::Type::PointerDown, {270, 480});  // "hold to play", and keep holding
  Step();
  Step();
  EXPECT_FLOAT_EQ(controller->Position().y, 10.0f);

  controller->StartMove();  // after the roof dialogue
  Step();
  ASSERT_TRUE(logic->GetCurrentStateInfo().IsName("Move"));
  EXPECT_TRUE(state->IsActive()) << "the press already held counts as held";
  EXPECT_FLOAT_EQ(state->TargetWidthPosition(), 0.5f);
  Step();
  EXPECT_FLOAT_EQ(controller->Position().y, 10.0f - 2.0f * kFrame);
  EXPECT_FALSE(move->PushOffOver()) << "and pushes off without a new press";
  EXPECT_FLOAT_EQ(controller->Position().x, 0.5f);
}

TEST_F(MoveStateTest, EachContactTagLeadsToItsOwnOutcome) {
  struct Case {
    const char* tag;
    bool solid;
    std::vector<std::string> triggers;
    std::vector<std::string> outcomes;
  };
  const Case cases[] = {
      {"Obstacle", false, {"Caught"}, {"caught:none"}},  // a searchlight hit: no officer
      {"Obstacle", true, {"Lose"}, {"break"}},           // an air conditioner
      {"Finish", false, {"Finish"}, {}},
      {"Booster", false, {}, {}},  // no officer behind it: no kick
      {"Ground", false, {}, {}},
      {"Ground", true, {}, {}},
      {"Finish", true, {}, {}},  // solid contacts matter only with obstacles
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.solid ? " solid" : " volume"));
    outcomes.clear();
    Engine::Collider& other = Volume(c.tag, nullptr, !c.solid);
    if (c.solid)
      controller->CollisionEnter.Raise(Contact(other));
    else
      controller->TriggerEnter.Raise(other);
    EXPECT_EQ(SetTriggers(), c.triggers);
    EXPECT_EQ(outcomes, c.outcomes);
    for (const std::string& trigger : c.triggers) logic->ResetTrigger(trigger);
    EnterMove();  // a fresh visit for the next case
  }
}

TEST_F(MoveStateTest, ACaptureIsReportedOnceWithTheOfficerAboveTheVolume) {
  Build();
  Engine::Node& officer = scene.CreateNode("Officer");
  officer.AddComponent<Police>();
  Engine::Node& body = scene.CreateNode("Body");
  body.SetParent(&officer);
  Engine::Collider& catchVolume = Volume("Obstacle", &body);
  Engine::Collider& loot = Volume("Bonus");

  controller->TriggerEnter.Raise(catchVolume);
  for (int i = 0; i < 3; ++i) controller->TriggerStay.Raise(catchVolume);  // the overlap goes on
  controller->TriggerEnter.Raise(loot);                                    // and other volumes too
  controller->CollisionEnter.Raise(Contact(Volume("Obstacle", nullptr, false)));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"caught:Officer"}));
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Caught"}));
  EXPECT_FALSE(controller->bonus);

  // A drag step in the frame before the machine leaves the state no longer moves him.
  const glm::vec3 caughtAt = controller->Position();
  state->StartMove();
  state->Move(InputResult{{0, 0, 0}, {0.5f, 0}, {270, 0}});
  EXPECT_EQ(controller->Position(), caughtAt);
}

TEST_F(MoveStateTest, OnlyTheFirstOutcomeOfAVisitCounts) {
  Build();
  // A break and a capture in the same physics step: the run hears only the break.
  controller->CollisionEnter.Raise(Contact(Volume("Obstacle", nullptr, false)));
  controller->TriggerEnter.Raise(Volume("Obstacle"));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"break"}));
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Lose"}));
  logic->ResetTrigger("Lose");

  // A pick, then a finish in the same step: the pick goes first, the finish is kept pending
  // for the pick to hand over (it is never dropped, see below).
  EnterMove();
  Engine::Node& lootNode = scene.CreateNode("Loot");
  auto& bonus = lootNode.AddComponent<Gameplay::Obstacles::Bonus>();
  controller->TriggerEnter.Raise(Volume("Bonus", &lootNode));
  controller->TriggerStay.Raise(Volume("Finish"));
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"PickBonus", "Finish"}));
  EXPECT_EQ(controller->bonus.Get(), &bonus);
}

TEST_F(MoveStateTest, TheFinishIsNeverPassedWithoutWinning) {
  Build();
  Engine::Node& officerNode =
      database.Load<Engine::Assets::Prefab>("prefabs/police/police")->Instantiate(scene, components);
  Police& police = *officerNode.Get<Police>();
  Engine::Collider& booster =
      *officerNode.FindChild("Body/Model/Hips/KickVolume")->Get<Engine::BoxCollider>();

  // An officer's booster and the finish in the same physics step: he kicks, and the boost
  // hands over to the victory at once.
  police.Activate();
  controller->TriggerEnter.Raise(booster);
  controller->TriggerEnter.Raise(Volume("Finish"));
  EXPECT_FALSE(police.IsActive());
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Boost", "Finish"}));
  Step();
  Step();
  EXPECT_TRUE(logic->GetCurrentStateInfo().IsName("Victory"));

  // The other order: the finish first, and the booster no longer kicks.
  EnterMove();
  police.Reset();
  police.Activate();
  controller->TriggerEnter.Raise(Volume("Finish"));
  controller->TriggerEnter.Raise(booster);
  EXPECT_TRUE(police.IsActive());
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Finish"}));
}

TEST_F(MoveStateTest, TheBottomOfTheBuildingEndsTheDescentInAVictory) {
  Build({0, 10, -0.25f});
  Others::Vector3Bounds building;
  building.min = {0, 9.6f, -0.25f};
  building.max = {0, 10, -0.25f};
  move->Reset(building);  // the finish volume, say, was never touched
  Pointer(InputEvent::Type::PointerDown);
  Step();
  Step();  // 10 - 0.25
  EXPECT_TRUE(logic->GetCurrentStateInfo().IsName("Move"));
  Step();  // 9.5: below the bottom, the victory in the same frame
  EXPECT_TRUE(logic->GetCurrentStateInfo().IsName("Victory"));
  const float stopped = controller->Position().y;
  Step();
  EXPECT_EQ(controller->Position().y, stopped) << "no drag step moves him once he has won";
}

TEST_F(MoveStateTest, OnlyAnActiveOfficerIsKickedIntoABoost) {
  Build();
  Engine::Node& officerNode =
      database.Load<Engine::Assets::Prefab>("prefabs/police/police")->Instantiate(scene, components);
  Police* police = officerNode.Get<Police>();
  ASSERT_TRUE(police);
  Engine::Node* kick = officerNode.FindChild("Body/Model/Hips/KickVolume");
  ASSERT_TRUE(kick);
  Engine::Collider& booster = *kick->Get<Engine::BoxCollider>();

  controller->TriggerEnter.Raise(booster);  // still at his window
  EXPECT_TRUE(SetTriggers().empty());
  EXPECT_FALSE(state->IsLeaving());

  police->Activate();
  ASSERT_TRUE(police->IsActive());
  controller->TriggerStay.Raise(booster);
  EXPECT_FALSE(police->IsActive());  // kicked away
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Boost"}));
}

TEST_F(MoveStateTest, InputAndContactsReachTheStateOnlyWhileItIsCurrent) {
  Build();
  EXPECT_TRUE(InputHandler::OnDrag.HasHandlers());
  EXPECT_TRUE(controller->TriggerEnter.HasHandlers());
  logic->Play("Lose");
  Step();
  EXPECT_FALSE(InputHandler::OnDown.HasHandlers());
  EXPECT_FALSE(InputHandler::OnDrag.HasHandlers());
  EXPECT_FALSE(InputHandler::OnUp.HasHandlers());
  EXPECT_FALSE(controller->CollisionEnter.HasHandlers());
  EXPECT_FALSE(controller->TriggerEnter.HasHandlers());
  EXPECT_FALSE(controller->TriggerStay.HasHandlers());

  const glm::vec3 before = controller->Position();
  Pointer(InputEvent::Type::PointerDown);
  Step();
  Step();
  EXPECT_EQ(controller->Position(), before);
  controller->TriggerEnter.Raise(Volume("Obstacle"));
  EXPECT_TRUE(outcomes.empty());

  // After a capture the trigger handlers are gone; a new visit takes contacts again.
  EnterMove();
  controller->TriggerEnter.Raise(Volume("Obstacle"));
  logic->ResetTrigger("Caught");
  EnterMove();
  controller->TriggerEnter.Raise(Volume("Obstacle"));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"caught:none", "caught:none"}));
  EXPECT_EQ(InputHandler::OnDrag.HasHandlers(), true);
}

TEST_F(MoveStateTest, AuthoredTuningIsReadAndBadValuesAreRefused) {
  database.SetJson("animators/test_logic", nlohmann::json::parse(R"({
    "parameters": [],
    "entry": "Move",
    "states": [{ "name": "Move", "behaviours": [{ "type": "MoveState",
      "downSpeed": 3, "widthSpeed": 6, "widthSensitivity": 7, "widthBounds": { "min": -1, "max": 1.5 },
      "pushOffAnimation": { "duration": 0.2, "bounds": { "min": -0.3, "max": -0.9 } } }] }] })"));
  Engine::Node& node = scene.CreateNode("Logic");
  auto& animator = node.AddComponent<Engine::Animator>();
  animator.SetController(database.Load<Engine::AnimatorController>("animators/test_logic"));
  MoveState* authored = animator.GetBehaviours<MoveState>().at(0);
  EXPECT_EQ(authored->downSpeed, 3.0f);
  EXPECT_EQ(authored->widthSpeed, 6.0f);
  EXPECT_EQ(authored->widthSensitivity, 7.0f);
  EXPECT_EQ(authored->widthBounds.min, -1.0f);
  EXPECT_EQ(authored->widthBounds.max, 1.5f);
  EXPECT_EQ(authored->pushOffAnimation.duration, 0.2f);
  EXPECT_EQ(authored->pushOffAnimation.bounds.max, -0.9f);

  const char* bad[][2] = {
      {R"("downSpeed": -1)", "downSpeed"},
      {R"("widthSpeed": "fast")", "widthSpeed"},
      {R"("widthBounds": { "min": 2, "max": -2 })", "widthBounds"},
      {R"("pushOffAnimation": { "duration": 0, "bounds": { "min": 0, "max": -1 } })", "pushOffAnimation"},
      {R"("pushOffAnimation": "settings/move/none")", "pushOffAnimation"},
      {R"("widthSpeeed": 4)", "widthSpeeed"},
  };
  int index = 0;
  for (const auto& [field, named] : bad) {
    SCOPED_TRACE(field);
    const std::string path = "animators/test_bad_" + std::to_string(index++);
    database.SetJson(path, nlohmann::json::parse(std::string(R"({ "parameters": [], "entry": "Move",
      "states": [{ "name": "Move", "behaviours": [{ "type": "MoveState", )") +
                                                 field + "}] }] }"));
    try {
      database.Load<Engine::AnimatorController>(path);
      ADD_FAILURE() << "loaded";
    } catch (const Engine::Assets::AssetError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
    }
  }
}

}  // namespace
