// The ragdoll: the robber of primitives switching between his animated body and eleven free
// limbs, and back to the pose he was built in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderAssets.h"
#include "engine/rope/RopeAssets.h"
#include "game/GameComponents.h"
#include "game/ragdoll/RagdollController.h"
#include "tests/support/AllocationCounter.h"

using Packages::Ragdoll::Scripts::RagdollController;

namespace {

// A registry and an assets database over `folder`, with everything the robber is built of.
struct Assets {
  // The database is handed the address of the registry, so the registry has to be declared first.
  // Members are built in this order and destroyed in reverse, which lets the database go before
  // what it points to.
  Engine::Assets::ComponentRegistry registry;
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::AssetDatabase database;

  explicit Assets(const std::filesystem::path& folder) : database(folder, &registry) {
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterAnimationAssets(database, registry, behaviours);
    Engine::RegisterRopeComponents(registry);
    Game::RegisterGameComponents(registry);
    Game::RegisterGameBehaviours(behaviours);
    Game::RegisterGameAssetLoaders(database);
  }
};

// Two parallel lists: entry i of each belongs to part i of the list the pose was taken from, so a
// pose only fits a list in the same order.
struct Pose {
  std::vector<glm::vec3> positions;
  std::vector<glm::quat> rotations;
};

// Copies the values out, so the snapshot stays as it was while the nodes go on moving. Local
// values are relative to the parent, so they do not change when the robber as a whole is moved.
Pose LocalPose(const std::vector<Engine::Node*>& parts) {
  Pose pose;
  for (const Engine::Node* part : parts) {
    pose.positions.push_back(part->LocalPosition());
    pose.rotations.push_back(part->LocalRotation());
  }
  return pose;
}

// One NaN or infinite coordinate makes it false, which is how a simulation that has blown up
// shows.
bool AllFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The scene is declared before the loop, the physics system and the ground because their
// initialisers use it. The bare pointers stay null until SetUp finds their components, and the
// fixture owns none of them.
struct RagdollTest : testing::Test {
  Assets assets{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets"};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::PhysicsWorld& physics = scene.GetOrAddSystem<Engine::PhysicsWorld>();
  Engine::Node& ground = scene.CreateNode("Ground");
  Engine::Node* robber = nullptr;
  RagdollController* ragdoll = nullptr;
  Engine::Collider* mainCollider = nullptr;
  Engine::Animator* animator = nullptr;

  void SetUp() override {
    Engine::Input::Reset();
    // The box is 1 high and centred at -0.5, so its top lies at y = 0. The fall test measures the
    // pelvis against that height.
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<Engine::BoxCollider>().SetSize({20, 1, 20});
    // Has to exist before the prefab is instantiated, as errors logged while the components come
    // up are what is counted below.
    Engine::LogCapture log;
    robber = &assets.database.Load<Engine::Assets::Prefab>("prefabs/robber/robber")
                  ->Instantiate(scene, assets.registry, {0, 0.5f, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << "every limb has its collider";
    ragdoll = robber->Get<RagdollController>();
    // A fatal failure in SetUp keeps the test body from running, so the tests use these pointers
    // without checking them again.
    ASSERT_TRUE(ragdoll);
    mainCollider = robber->Get<Engine::CapsuleCollider>();
    animator = robber->FindChild("Model")->Get<Engine::Animator>();
    ASSERT_TRUE(mainCollider && animator);
  }
  // Input state is static and outlives the fixture. Without the reset, a key pressed in one test
  // would still be down in the next.
  void TearDown() override { Engine::Input::Reset(); }

  // Frames are exactly one fixed physics step long, so a count of frames can be read as simulated
  // time: 150 of them make three seconds.
  void Steps(int count) { loop.Run(count, Engine::Time::FixedDelta()); }

  // The animated body: limbs kinematic and not colliding, the main collider and the animator on.
  void ExpectAnimated() {
    EXPECT_FALSE(ragdoll->IsActive());
    EXPECT_TRUE(mainCollider->IsEnabled());
    EXPECT_TRUE(animator->IsEnabled());
    // Bodies and colliders are parallel lists, limb i in both. The loop dereferences the collider,
    // so this check suits only a doll whose limbs all have one.
    for (std::size_t i = 0; i < ragdoll->Rigidbodies().size(); ++i) {
      SCOPED_TRACE(ragdoll->Rigidbodies()[i]->GetNode().Name());
      EXPECT_TRUE(ragdoll->Rigidbodies()[i]->IsKinematic());
      EXPECT_FALSE(ragdoll->Colliders()[i]->IsEnabled());
    }
  }
  // The ragdoll: limbs free and solid, the main collider and the animator off.
  void ExpectRagdoll() {
    EXPECT_TRUE(ragdoll->IsActive());
    EXPECT_FALSE(mainCollider->IsEnabled());
    EXPECT_FALSE(animator->IsEnabled());
    for (std::size_t i = 0; i < ragdoll->Rigidbodies().size(); ++i) {
      SCOPED_TRACE(ragdoll->Rigidbodies()[i]->GetNode().Name());
      EXPECT_FALSE(ragdoll->Rigidbodies()[i]->IsKinematic());
      EXPECT_TRUE(ragdoll->Colliders()[i]->IsEnabled());
      EXPECT_FALSE(ragdoll->Colliders()[i]->IsTrigger());
    }
  }
  // Compares with exact equality, without tolerance: the restored pose must be the stored values
  // written back, not something recomputed. The fatal size check leaves only this helper, and the
  // calling test goes on.
  void ExpectPose(const Pose& pose) {
    const auto& parts = ragdoll->Parts();
    ASSERT_EQ(parts.size(), pose.positions.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE(parts[i]->PathFrom(*robber));
      EXPECT_EQ(parts[i]->LocalPosition(), pose.positions[i]);
      EXPECT_EQ(parts[i]->LocalRotation(), pose.rotations[i]);
    }
  }
};

}  // namespace

TEST_F(RagdollTest, RobberStartsAnimatedWithElevenLimbsInHierarchyOrder) {
  const char* bodies[] = {"Body",         "Chest",   "Head",     "LeftArm",  "LeftForearm", "RightArm",
                          "RightForearm", "LeftLeg", "LeftShin", "RightLeg", "RightShin"};
  // Fatal, because the loop below indexes both lists by the length of the names.
  ASSERT_EQ(ragdoll->Rigidbodies().size(), std::size(bodies));
  ASSERT_EQ(ragdoll->Colliders().size(), std::size(bodies));
  for (std::size_t i = 0; i < std::size(bodies); ++i) {
    EXPECT_EQ(ragdoll->Rigidbodies()[i]->GetNode().Name(), bodies[i]);
    EXPECT_EQ(&ragdoll->Colliders()[i]->GetNode(), &ragdoll->Rigidbodies()[i]->GetNode());
  }
  // Body first, a node before its children: the pelvis, its shape and belt, then the chest.
  EXPECT_EQ(ragdoll->Parts()[0]->PathFrom(*robber), "Model/Body");
  // Parts also lists nodes that are not limbs, such as this shape. Indices into Parts and into
  // Rigidbodies therefore do not match: the chest is part 3 but body 1.
  EXPECT_EQ(ragdoll->Parts()[1]->PathFrom(*robber), "Model/Body/Shape");
  EXPECT_EQ(ragdoll->Parts()[3]->PathFrom(*robber), "Model/Body/Chest");
  // Starts at 1 because part 0 is the limb root itself, which does not lie under itself.
  for (std::size_t i = 1; i < ragdoll->Parts().size(); ++i)
    EXPECT_TRUE(ragdoll->Parts()[i]->IsChildOf(*ragdoll->Parts()[0]))
        << ragdoll->Parts()[i]->PathFrom(*robber) << " lies under the limb root";
  ExpectAnimated();

  // Ten joints, each to the body of the limb it hangs from.
  int joints = 0;
  for (Engine::Rigidbody* body : ragdoll->Rigidbodies())
    if (auto* joint = body->GetNode().Get<Engine::CharacterJoint>()) {
      ++joints;
      // The expected body is looked up on the direct parent node. Putting a node without a body
      // between two limbs of the prefab would break this check.
      EXPECT_EQ(joint->ConnectedBody(), body->GetNode().Parent()->Get<Engine::Rigidbody>())
          << body->GetNode().Name();
    }
  // Ten joints for eleven bodies: one limb, the top of the tree, hangs from nothing.
  EXPECT_EQ(joints, 10);
}

TEST_F(RagdollTest, ActivatedRobberFallsInOnePieceAndDeactivateStandsHimBackUp) {
  // A twin who never falls, to the side: what the idle clip makes of the restored limbs must
  // be what it makes of untouched ones.
  Engine::Node& twin = assets.database.Load<Engine::Assets::Prefab>("prefabs/robber/robber")
                           ->Instantiate(scene, assets.registry, {6, 0.5f, 0}, glm::quat(1, 0, 0, 0));
  // The twin stands at x = 6, still on the ground, which reaches from -10 to 10, and out of the
  // way of the falling robber.
  Engine::Animator& twinAnimator = *twin.FindChild("Model")->Get<Engine::Animator>();
  const std::vector<Engine::Node*>& twinParts = twin.Get<RagdollController>()->Parts();
  // Taken before the first frame runs, so it holds the pose of the prefab and not one the idle
  // clip has already changed.
  const Pose built = LocalPose(ragdoll->Parts());
  const glm::vec3 robberAt = robber->Position();
  ragdoll->Activate();
  ExpectRagdoll();

  Steps(150);  // three seconds
  Engine::Node& body = *robber->FindChild("Model/Body");
  EXPECT_LT(body.Position().y, 0.5f) << "the pelvis has dropped to the ground";
  EXPECT_GT(body.Position().y, 0.0f) << "and not through it";
  EXPECT_EQ(robber->Position(), robberAt) << "the kinematic root stays";
  const auto& parts = ragdoll->Parts();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i]->PathFrom(*robber));
    // Fatal and first, so that a broken simulation is reported as such and not as a joint that has
    // drifted.
    ASSERT_TRUE(AllFinite(parts[i]->Position()));
    // A joint holds its limb at the point of the parent limb it was built at.
    if (parts[i]->Get<Engine::CharacterJoint>()) {
      // The parent node is the limb it is jointed to, so the local position is the offset from
      // that limb. It may stray by less than 0.05 from the built one, however the limbs have
      // turned.
      EXPECT_LT(glm::distance(parts[i]->LocalPosition(), built.positions[i]), 0.05f);
    }
  }

  ragdoll->Deactivate();
  ExpectAnimated();
  ExpectPose(built);  // at once, before the animator's next pass re-poses the limbs

  // From the same moment of the idle clip on, his limbs and the twin's move as one.
  animator->Play("Idle");
  // Both clips are restarted together. The twin's animator ran on through the fall while the
  // robber's was off, so without this the two would be at different moments of the clip.
  twinAnimator.Play("Idle");
  Steps(20);
  ASSERT_EQ(parts.size(), twinParts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i]->PathFrom(*robber));
    EXPECT_LT(glm::distance(parts[i]->LocalPosition(), twinParts[i]->LocalPosition()), 1e-5f);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. A value of 1 means equal rotations.
    EXPECT_GT(std::abs(glm::dot(parts[i]->LocalRotation(), twinParts[i]->LocalRotation())), 1.0f - 1e-6f);
  }
}

TEST_F(RagdollTest, ActivateTwiceDoesTheWorkOnceDeactivateTwiceRestoresTwice) {
  const Pose built = LocalPose(ragdoll->Parts());
  ragdoll->Activate();
  // Undo two of its effects by hand: a second Activate must not redo them.
  mainCollider->SetEnabled(true);
  // Body 3 is the left arm. The main collider and this limb are now in their animated state while
  // the ragdoll still counts as active, so a repeated switch would show on either of them.
  ragdoll->Rigidbodies()[3]->SetKinematic(true);
  ragdoll->Activate();
  EXPECT_TRUE(ragdoll->IsActive());
  EXPECT_TRUE(mainCollider->IsEnabled());
  EXPECT_TRUE(ragdoll->Rigidbodies()[3]->IsKinematic());

  ragdoll->Deactivate();
  ExpectPose(built);
  // These parts and the animator are disturbed while the ragdoll is already off. If Deactivate
  // returned early when inactive, the pose and the animator checks below would both fail.
  ragdoll->Parts()[5]->SetLocalPosition({3, 3, 3});
  ragdoll->Parts()[9]->SetLocalEulerAngles({0, 45, 0});
  animator->SetEnabled(false);
  ragdoll->Deactivate();  // off already: still done in full
  ExpectPose(built);
  ExpectAnimated();
}

TEST_F(RagdollTest, PushSwitchesTheRagdollOnThenSetsTheVelocity) {
  // Index 2 is the head, by the limb order checked in the first test.
  Engine::Rigidbody* head = ragdoll->Rigidbodies()[2];
  ragdoll->Push(head, {0, 2, -6});
  ExpectRagdoll();
  // Read before any frame has run: Push must leave the velocity on the body exactly as given,
  // after the limb has been made free.
  EXPECT_EQ(head->Velocity(), glm::vec3(0, 2, -6));
  Steps(1);
  // Half of the 6 that was given is enough, since the joints to the other limbs may take up some
  // of the speed within the step.
  EXPECT_LT(head->Velocity().z, -3.0f) << "the limb moves off with the velocity it was given";

  ragdoll->Push(head, {4, 0, 0});  // on already: the velocity alone
  EXPECT_EQ(head->Velocity(), glm::vec3(4, 0, 0));

  ragdoll->Deactivate();
  // Starts from the animated state again, so that the null body is tested on the path that has to
  // switch the ragdoll on.
  ragdoll->Push(nullptr, {1, 1, 1});  // no body: only switched on
  ExpectRagdoll();
}

TEST_F(RagdollTest, ExplodeSwitchesTheRagdollOnAndThrowsTheChest) {
  Engine::Node& chest = *robber->FindChild("Model/Body/Chest");
  // The blast sits 1 unit behind the chest on z, well inside the radius of 5, so it pushes towards
  // +z.
  ragdoll->Explode(40.0f, chest.Position() + glm::vec3(0, 0, -1), 5.0f, 0.0f, Engine::ForceMode::Impulse);
  ExpectRagdoll();
  Steps(1);
  EXPECT_GT(chest.Get<Engine::Rigidbody>()->Velocity().z, 0.5f) << "away from the blast behind him";

  // Beyond the radius nothing happens, but the ragdoll still switches on.
  ragdoll->Deactivate();
  Steps(1);
  // Now 10 units away with the same radius of 5, so the chest lies outside its reach.
  ragdoll->Explode(40.0f, chest.Position() + glm::vec3(0, 0, -10), 5.0f, 0.0f, Engine::ForceMode::Impulse);
  ExpectRagdoll();
  Steps(1);
  // Only z is checked, the axis of the blast, because gravity acts on y. The small allowance
  // leaves room for what the joints pass on in one step.
  EXPECT_LT(std::abs(chest.Get<Engine::Rigidbody>()->Velocity().z), 0.1f);
}

TEST_F(RagdollTest, KeyASwitchesTheRagdollOn) {
  // A different key goes first, to show that it takes A and not just any key. D is never released,
  // so A arrives while it is still held.
  Engine::Input::Queue(Engine::InputEvent::KeyEvent(Engine::InputEvent::Type::KeyDown, Engine::Key::D));
  loop.Step(1.0f / 60.0f);
  EXPECT_FALSE(ragdoll->IsActive());
  Engine::Input::Queue(Engine::InputEvent::KeyEvent(Engine::InputEvent::Type::KeyDown, Engine::Key::A));
  loop.Step(1.0f / 60.0f);
  ExpectRagdoll();
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out of AddressSanitizer builds, which put their own allocator in place of the normal one.
TEST_F(RagdollTest, SteadyFramesAllocateNothingAnimatedOrFallen) {
  // Both passes use the same robber, so the order matters: animated first, then fallen. Nothing
  // switches him back in between.
  for (bool fallen : {false, true}) {
    SCOPED_TRACE(fallen ? "fallen" : "animated");
    if (fallen) ragdoll->Activate();
    // Also a warm-up: buffers that grow on first use do so here, outside the counted frames.
    Steps(100);  // the ragdoll lands and its contacts settle
    std::size_t allocations = 0;
    {
      ::Test::AllocationCounter counter;
      Steps(60);
      // Read inside the block, so that nothing the test does afterwards can add to the number.
      allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0u);
  }
}
#endif

// --- small dolls built from text ------------------------------------------------------------

namespace {

// Builds dolls from JSON in a temporary folder. The process id and the test name are part of its
// path, so tests running side by side do not share files.
struct RagdollDataTest : testing::Test {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-ragdoll-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  // The comma expression creates the directories as a side effect and then yields the folder. As a
  // member it runs after folder is set and before assets opens a database over it.
  std::filesystem::path created = (std::filesystem::create_directories(folder / "prefabs"), folder);
  Assets assets{folder};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};

  ~RagdollDataTest() override { std::filesystem::remove_all(folder); }

  const Engine::Assets::Prefab& Load(const std::string& name, const std::string& text) {
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the database reads it.
    std::ofstream(folder / "prefabs" / (name + ".json")) << text;
    return *assets.database.Load<Engine::Assets::Prefab>("prefabs/" + name);
  }
};

// A root with a main capsule, an animator, and two limbs below "Hips": the hips authored as a
// trigger volume, the leg's capsule also listed as a main collider.
constexpr const char* kDoll = R"({
  "name": "Doll",
  "components": [
    { "type": "CapsuleCollider" },
    { "type": "Animator" },
    { "type": "RagdollController", "root": "@Hips", "chest": "@Hips:Rigidbody", "animator": "@:Animator",
      "mainColliders": ["@:CapsuleCollider", "@Hips/Leg:CapsuleCollider"] }
  ],
  "children": [
    { "name": "Hips", "position": [0, 1, 0],
      "components": [ { "type": "Rigidbody", "isKinematic": true }, { "type": "BoxCollider", "isTrigger": true } ],
      "children": [
        { "name": "Leg", "position": [0, -0.5, 0],
          "components": [ { "type": "Rigidbody" }, { "type": "CapsuleCollider", "radius": 0.1, "height": 0.5 },
                          { "type": "CharacterJoint", "connectedBody": "@Hips:Rigidbody" } ] },
        { "name": "Off", "active": false, "components": [ { "type": "Rigidbody" }, { "type": "BoxCollider" } ] }
      ] }
  ] })";

}  // namespace

TEST_F(RagdollDataTest, TriggerLimbsTurnSolidForGoodAndAMainLimbColliderFollowsTheLimbs) {
  Engine::Node& doll = Load("doll", kDoll).Instantiate(scene, assets.registry);
  auto* ragdoll = doll.Get<RagdollController>();
  // The doll has three nodes with a body and a collider, but "Off" is inactive, which leaves the
  // hips and the leg.
  ASSERT_EQ(ragdoll->Rigidbodies().size(), 2u) << "inactive limbs are not collected";
  EXPECT_EQ(ragdoll->Parts().size(), 2u);
  auto* hips = doll.FindChild("Hips")->Get<Engine::BoxCollider>();
  auto* leg = doll.FindChild("Hips/Leg")->Get<Engine::CapsuleCollider>();
  auto* main = doll.Get<Engine::CapsuleCollider>();
  EXPECT_TRUE(ragdoll->Rigidbodies()[1]->IsKinematic()) << "authored dynamic, kinematic while animated";

  // Off after creation: the limb step comes last, so the leg's collider is off too.
  EXPECT_TRUE(main->IsEnabled());
  EXPECT_FALSE(leg->IsEnabled());
  EXPECT_FALSE(hips->IsEnabled());
  // While only switched off, the hips keep their authored trigger flag. It is the first Activate
  // that clears it.
  EXPECT_TRUE(hips->IsTrigger());

  ragdoll->Activate();
  EXPECT_FALSE(main->IsEnabled());
  // The leg is listed both as a main collider, which Activate turns off, and as a limb, which it
  // turns on. Being on here means that the limbs are handled after the main colliders.
  EXPECT_TRUE(leg->IsEnabled());
  EXPECT_TRUE(hips->IsEnabled());
  EXPECT_FALSE(hips->IsTrigger());

  ragdoll->Deactivate();
  EXPECT_TRUE(main->IsEnabled());
  EXPECT_FALSE(leg->IsEnabled());
  EXPECT_FALSE(hips->IsTrigger()) << "switching off does not make it a trigger again";
}

TEST_F(RagdollDataTest, ALimbWithoutAColliderIsReportedAndSkipped) {
  // Made before the prefab is instantiated, since the missing collider is reported during that
  // call.
  Engine::LogCapture log;
  Engine::Node& doll = Load("bare", R"({
    "name": "Doll",
    "components": [
      { "type": "Animator" },
      { "type": "RagdollController", "root": "@Hips", "chest": "@Hips:Rigidbody", "animator": "@:Animator" } ],
    "children": [
      { "name": "Hips", "components": [ { "type": "Rigidbody" }, { "type": "BoxCollider" } ],
        "children": [ { "name": "Arm", "components": [ { "type": "Rigidbody" } ] } ] } ] })")
                           .Instantiate(scene, assets.registry);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"Hips/Arm\" has no collider")) << log.Entries().size();
  auto* ragdoll = doll.Get<RagdollController>();
  ASSERT_EQ(ragdoll->Colliders().size(), 2u);
  // The arm keeps a null entry and is not dropped, so that index i still means the same limb in
  // both lists. Code that walks the colliders has to allow for null.
  EXPECT_EQ(ragdoll->Colliders()[1], nullptr);
  ragdoll->Activate();
  EXPECT_TRUE(doll.FindChild("Hips")->Get<Engine::BoxCollider>()->IsEnabled());
  // Only the collider step is skipped for the arm: its body is still set free, and made kinematic
  // again at the end.
  EXPECT_FALSE(ragdoll->Rigidbodies()[1]->IsKinematic());
  loop.Run(5, Engine::Time::FixedDelta());
  ragdoll->Deactivate();
  EXPECT_TRUE(ragdoll->Rigidbodies()[1]->IsKinematic());
}

TEST_F(RagdollDataTest, BadReferencesAreRefusedAtLoadWithFileAndField) {
  struct Case {
    const char* name;
    const char* fields;    // of the RagdollController
    const char* expected;  // in the message
  };
  // Three kinds of mistake: a required field left out, a reference that finds no node or the wrong
  // type, and a misspelt field name. An expected text with a slash is the path of the field inside
  // the component.
  const Case cases[] = {
      {"no-root", R"("chest": "@Hips:Rigidbody", "animator": "@:Animator")", "root"},
      {"no-chest", R"("root": "@Hips", "animator": "@:Animator")", "chest"},
      {"no-animator", R"("root": "@Hips", "chest": "@Hips:Rigidbody")", "animator"},
      {"lost-root", R"("root": "@Hip", "chest": "@Hips:Rigidbody", "animator": "@:Animator")", "/root"},
      {"chest-no-body", R"("root": "@Hips", "chest": "@", "animator": "@:Animator")", "/chest"},
      {"main-not-collider",
       R"("root": "@Hips", "chest": "@Hips:Rigidbody", "animator": "@:Animator", "mainColliders": ["@:Animator"])",
       "/mainColliders/0"},
      {"typo", R"("root": "@Hips", "chest": "@Hips:Rigidbody", "animator": "@:Animator", "mainCollider": [])",
       "mainCollider"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string(R"({ "name": "Doll", "components": [ { "type": "Animator" },
        { "type": "RagdollController", )") +
                             c.fields + R"( } ],
      "children": [ { "name": "Hips", "components": [ { "type": "Rigidbody" }, { "type": "BoxCollider" } ] } ] })";
    try {
      Load(c.name, text);
      // Reached only if the bad prefab loaded. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "loaded";
    } catch (const Engine::Assets::AssetError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(std::string("prefabs/") + c.name + ".json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}
