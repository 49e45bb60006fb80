/*
 * Sets up a full world in the fixture's constructor, then gives tests the means to load a level,
 * advance frames and read back what happened. Assets are registered first, prefabs are loaded into
 * the scene, and the environment controller receives pointers to the resulting objects before it
 * is initialized. No level is loaded at that point, so a test begins with
 * environment.LoadLevel(MakeLevel(...)). Time moves when a test steps the loop, directly or
 * through Until and Seconds. Outcomes and the gameplay events are static and shared by the tests
 * in a process, so the destructor has to empty them.
 */
#pragma once
// One run's world, wired the way the composition root wires it, on the shipped assets: a
// brick building of a few floors, the shipped obstacles, a small robber with the real logic
// and model machines, a rope, the getaway car, the speech bubbles and the camera rig, with
// the environment controller over them. Frames are 1/16 s (exact in binary).
//
// The dialogue timings are set to easy numbers (showDelay 0.5 s, showDuration 10 s).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/RopeAssets.h"
#include "engine/rope/RopeAttachment.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/GameComponents.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/states/MoveState.h"
#include "game/character/states/PickBonusState.h"
#include "game/flow/CoroutineRunner.h"
#include "game/flow/StartAction.h"
#include "game/foundation/PoolManager.h"
#include "game/level/BuildingInfo.h"
#include "game/level/FloorAdditionInfo.h"
#include "game/level/LevelInfo.h"
#include "game/level/building/BuildingBuilder.h"
#include "game/level/obstacles/ObstaclesController.h"
#include "game/obstacles/police/Police.h"
#include "game/presentation/camera/CameraController.h"
#include "game/presentation/camera/CameraFollow.h"
#include "game/run/EnvironmentController.h"
#include "game/run/car/Car.h"
#include "game/run/dialogue/DialogueCloud.h"
#include "game/run/dialogue/DialogueSystem.h"
#include "game/run/rope/RopeController.h"

namespace RunTest {

// Half a second is exactly 8 of these frames, so tests can add or subtract kFrame to stop one
// frame before or after an expected moment.
constexpr float kFrame = 1.0f / 16.0f;

// A robber with every part the controller relies on (a one-body ragdoll keeps it small).
constexpr const char* kRobber = R"({
  "name": "Robber", "tag": "Player", "layer": "Player",
  "components": [
    { "type": "Rigidbody", "mass": 70, "isKinematic": true, "constraints": "freezeRotation" },
    { "type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0] },
    { "type": "CharacterMoveController" },
    { "type": "RagdollController", "root": "@Model/Body", "chest": "@Model/Body:Rigidbody",
      "animator": "@Model:Animator", "mainColliders": ["@:CapsuleCollider"] },
    { "type": "Animator", "controller": "animators/robber/logic" },
    { "type": "StateMachine" },
    { "type": "CharacterController", "dialoguePoint": "@DialoguePoint",
      "follower": "@FootsFollower:CharacterFootsFollower" }
  ],
  "children": [
    { "name": "Model",
      "components": [
        { "type": "Animator", "controller": "animators/robber/model" },
        { "type": "CharacterAnimationController", "animator": "@Model:Animator" }
      ],
      "children": [
        { "name": "Body", "position": [0, 1, 0],
          "components": [
            { "type": "Rigidbody", "mass": 10, "isKinematic": true },
            { "type": "BoxCollider", "enabled": false, "size": [0.3, 0.3, 0.3] }
          ],
          "children": [
            { "name": "Chest", "children": [{ "name": "Head" }, { "name": "LeftArm" }, { "name": "RightArm" }] },
            { "name": "LeftLeg", "children": [{ "name": "LeftShin", "children": [
              { "name": "LeftFoot", "position": [0, -0.9, 0] }] }] },
            { "name": "RightLeg", "children": [{ "name": "RightShin" }] }
          ] }
      ] },
    { "name": "DialoguePoint", "position": [0, 2.2, 0] },
    { "name": "FootsFollower", "components": [{ "type": "CharacterFootsFollower", "foots": "@Model/Body/LeftLeg/LeftShin/LeftFoot" }] }
  ] })";

// Both ends are listed in endAttachments, which is how the controller switches them together.
// Attachments() finds the second one through the child's name, so "End" must stay the same in both
// places.
constexpr const char* kRope = R"({
  "name": "Rope",
  "components": [
    { "type": "Rope", "restLength": 8 },
    { "type": "RopeCursor" },
    { "type": "RopeAttachment", "particle": "first" },
    { "type": "RopeController", "rope": "@:Rope", "cursor": "@:RopeCursor",
      "endAttachments": ["@:RopeAttachment", "@End:RopeAttachment"] }
  ],
  "children": [{ "name": "End", "components": [{ "type": "RopeAttachment", "particle": "last" }] }] })";

// CameraFollow has no target here because the robber is a separate prefab; the constructor sets it
// once both are loaded.
constexpr const char* kCamera = R"({ "name": "Main Camera", "tag": "MainCamera", "position": [0, 4, -17],
  "components": [
    { "type": "Camera" },
    { "type": "CameraController", "fitter": "settings/camera" },
    { "type": "CameraFollow", "offset": [0, 1, 0] } ] })";

// The game's vocabulary with the engine modules the shipped prefabs use.
inline void RegisterAll(Engine::Assets::AssetDatabase& database, Engine::Assets::ComponentRegistry& registry,
                        Engine::BehaviourRegistry& behaviours) {
  // All of this must run before the first prefab load, because the JSON names its components by
  // type string and those names are resolved through the registry.
  Engine::RegisterUiComponents(registry);
  Engine::RegisterRenderAssets(database, registry);
  Engine::RegisterPhysicsComponents(registry);
  Engine::RegisterRopeComponents(registry);
  Game::RegisterGameBehaviours(behaviours);
  Engine::RegisterAnimationAssets(database, registry, behaviours);
  Game::RegisterGameComponents(registry);
  Game::RegisterGameAssetLoaders(database);
}

// Notes the game time of the robber's outcome events.
struct Outcomes {
  // Static because the handlers are subscribed as plain function pointers and carry no fixture
  // instance.
  static inline std::vector<std::string> journal;
  // Stays at -1 until a loss is raised. A win adds its name to the journal but leaves this
  // untouched.
  static inline double loseAt = -1.0;
  static void Lose() {
    journal.push_back("Lose");
    loseAt = Engine::Time::Now();
  }
  static void Win() { journal.push_back("Win"); }
};

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    RegisterAll(database, registry, behaviours);
    pool.SetComponentRegistry(registry);
    scene.GetOrAddSystem<Engine::UiSystem>().SetScreenSize({540.0f, 960.0f});
    // The inline prefabs are entered under asset paths, so Load treats them exactly like the
    // shipped ones.
    database.SetJson("prefabs/test/robber", nlohmann::json::parse(kRobber));
    database.SetJson("prefabs/test/rope", nlohmann::json::parse(kRope));
    database.SetJson("prefabs/test/camera", nlohmann::json::parse(kCamera));

    camera = Load("prefabs/test/camera").Get<Packages::Cam::Scripts::CameraController>();
    rope = Load("prefabs/test/rope").Get<Controllers::RopeController>();
    robberNode = &Load("prefabs/test/robber", &characters);
    robber = robberNode->Get<Gameplay::Character::CharacterController>();
    camera->Follow()->SetTarget(robberNode);
    Engine::Node& getaway = Load("prefabs/car/car");
    // The root of the car prefab is what gets placed; the Car component sits on its child named
    // "Car", so moving the root carries the car along.
    getaway.SetPosition({0.0f, 0.0f, -3.0f});
    car = getaway.FindChild("Car")->Get<Gameplay::Car>();
    dialogue = Load("prefabs/dialogue/dialogue_system").Get<Gameplay::DialogueSystem>();
    dialogue->showDelay = kShowDelay;
    dialogue->showDuration = kShowDuration;

    // Created here rather than in a member initializer because its settings asset can be loaded
    // only after RegisterAll has run.
    obstacles = std::make_unique<Level::ObstaclesController>(
        *database.Load<Level::ObstaclesController::Settings>("settings/obstacles/obstacles"));
    obstacles->SetScene(scene);
    obstacles->SetCharacter(robber);

    // The collaborators are connected before the Initialize calls, and the environment controller
    // comes last since it works over all the others.
    robber->SetRopeController(rope);
    builder.Initialize();
    obstacles->Initialize();
    robber->Initialize();

    environment.SetCameraController(camera);
    environment.SetBuilder(&builder);
    environment.SetObstaclesController(obstacles.get());
    environment.SetCharacterController(robber);
    environment.SetCar(car);
    environment.SetRopeController(rope);
    environment.SetDialogueSystem(dialogue);
    environment.Initialize();

    Gameplay::Character::CharacterController::OnLose.Subscribe(&Outcomes::Lose);
    Gameplay::Character::CharacterController::OnWin.Subscribe(&Outcomes::Win);
    // Runs one frame, so the test body starts in a world that has already been stepped once.
    loop.Step(kFrame);
  }
  // This body runs while the members still exist, so the handlers are dropped before the objects
  // behind them are destroyed. Without it, handlers from one test would still be called in the
  // next. A newly used static event needs its own Clear here.
  ~RunFixture() override {
    Gameplay::Character::CharacterController::OnLose.Clear();
    Gameplay::Character::CharacterController::OnWin.Clear();
    Gameplay::Character::CharacterController::OnMoveDown.Clear();
    Gameplay::Character::MoveState::OnCaught.Clear();
    Gameplay::Character::MoveState::OnBreak.Clear();
    Gameplay::Character::FSM::PickBonusState::OnLootPicked.Clear();
    Gameplay::Obstacles::Police::OnPunched.Clear();
    Gameplay::Animations::StartAction::OnComplete.Clear();
    Gameplay::Car::OnLeft.Clear();
    Outcomes::journal.clear();
    Outcomes::loseAt = -1.0;
  }

  Engine::Node& Load(const std::string& path, Engine::Node* parent = nullptr) {
    return database.Load<Engine::Assets::Prefab>(path)->Instantiate(scene, registry, parent);
  }

  // `floors` brick floors; `layout` places (floor, left, middle, right) records.
  struct Slot {
    // Counted from 1 at the bottom; the controller's records use 0 for a position outside the
    // building's floors.
    int floor;
    Level::AdditionType left, middle, right;
  };
  // MakeLevel(4, {{2, PoliceRight, None, None}}) gives four floors and one obstacle entry for
  // floor 2, whose left place holds PoliceRight. Floor numbers are not checked against the floor
  // count.
  Level::LevelInfo MakeLevel(int floors, const std::vector<Slot>& layout = {}) {
    Level::LevelInfo info;
    info.floors = floors;
    info.building = database.Load<Level::Building::BuildingInfo>("levels/buildings/brick");
    for (const Slot& slot : layout) {
      // Each slot needs its own record, because the level keeps a shared pointer to it; one reused
      // record would give every slot the last slot's additions.
      auto record = std::make_shared<Level::FloorAdditionInfo>();
      record->left = slot.left;
      record->mid = slot.middle;
      record->right = slot.right;
      info.obstacles.push_back({slot.floor, record});
    }
    return info;
  }

  // Frames until `condition` holds (at most `limit` seconds); the game time it took.
  double Until(const std::function<bool()>& condition, double limit = 20.0) {
    // The condition is tested before the first step, so one that already holds returns 0 without a
    // frame. Reaching the limit is not reported as a failure, so callers check the condition again
    // afterwards.
    const double start = Engine::Time::Now();
    while (!condition() && Engine::Time::Now() - start < limit) loop.Step(kFrame);
    return Engine::Time::Now() - start;
  }
  void Seconds(double seconds) {
    // Aiming half a frame early makes the count round to the nearest frame despite floating-point
    // error. For 0.5 s the target is 0.46875 s: 7 frames reach 0.4375 and an eighth is taken,
    // ending at 0.5.
    const double end = Engine::Time::Now() + seconds - kFrame / 2;
    while (Engine::Time::Now() < end) loop.Step(kFrame);
  }

  // The texts of the bubbles made so far, in creation order.
  std::vector<std::string> Bubbles() const {
    // A cloud without a label still yields an empty string, so indexes keep matching the order of
    // the clouds.
    std::vector<std::string> texts;
    Engine::Node* container = dialogue->Container();
    for (std::size_t i = 0; i < container->ChildCount(); ++i)
      if (auto* cloud = container->Child(i)->Get<Gameplay::DialogueCloud>())
        texts.push_back(cloud->Label() ? cloud->Label()->text : "");
    return texts;
  }
  std::size_t BubbleCount() const { return dialogue->Container()->ChildCount(); }
  // One disabled end is enough for false, so a false result does not show that both ends let go.
  bool Attached() const {
    for (auto* attachment : Attachments())
      if (!attachment->IsEnabled()) return false;
    return true;
  }
  std::vector<Engine::RopeAttachment*> Attachments() const {
    return {rope->GetNode().Get<Engine::RopeAttachment>(),
            rope->GetNode().FindChild("End")->Get<Engine::RopeAttachment>()};
  }
  // The robber has two animators: the one on the root runs the logic machine, the one on the
  // "Model" child the visible animations. "Move" is checked on the first, "Hang" and "Caught" on
  // the second.
  Engine::Animator& Logic() const { return *robberNode->Get<Engine::Animator>(); }
  Engine::Animator& Model() const { return *robberNode->FindChild("Model")->Get<Engine::Animator>(); }
  Engine::Animator& CarAnimator() const { return *car->GetAnimator(); }

  static constexpr float kShowDelay = 0.5f;
  // Long enough that no bubble goes back to the pool (and is reused) within a test.
  static constexpr float kShowDuration = 10.0f;

  // Declaration order matters from here on: the database keeps a pointer to the registry, and the
  // loop, the builder and the created nodes need the scene to exist first.
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::PhysicsWorld& physics = scene.GetOrAddSystem<Engine::PhysicsWorld>();
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  // Sequences such as the capture need this component. After a test destroys its node they are
  // logged as errors instead of played, and this reference must no longer be used.
  Others::CoroutineRunner& runner = scene.CreateNode("Runner").AddComponent<Others::CoroutineRunner>();
  Engine::Node& buildingContainer = scene.CreateNode("Building");
  Engine::Node& additions = scene.CreateNode("Additions");
  Engine::Node& effects = scene.CreateNode("Effects");
  Engine::Node& characters = scene.CreateNode("Characters");

  // Not owned: these point into nodes of the scene and are null until the constructor body has
  // loaded the prefabs.
  Packages::Cam::Scripts::CameraController* camera = nullptr;
  Controllers::RopeController* rope = nullptr;
  Engine::Node* robberNode = nullptr;
  Gameplay::Character::CharacterController* robber = nullptr;
  Gameplay::Car* car = nullptr;
  Gameplay::DialogueSystem* dialogue = nullptr;
  Level::Building::BuildingBuilder builder{scene};
  std::unique_ptr<Level::ObstaclesController> obstacles;
  // Declared last so that it is destroyed first, while the builder, obstacles and scene objects it
  // points to are still alive.
  Controllers::EnvironmentController environment;
};

}  // namespace RunTest
