/*
 * Checks the roof officer in two ways: his behaviour on the real template, and the errors an
 * incorrectly authored template gives. The first fixture instantiates the prefab under a roof node
 * and steps the scene once, after which tests call Move, Reset or MoveWaiter and read the
 * animator's state and the model's position. A call shows in the animator only after the next
 * step, so a step stands between call and check. The second fixture writes small prefabs into a
 * temporary folder and loads them, expecting an AssetError.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/RenderAssets.h"
#include "game/obstacles/ObstaclesRegistration.h"
#include "game/obstacles/roof/RoofPolice.h"

using Gameplay::Obstacles::RoofPolice;

namespace {

// Coarse steps of a tenth of a second keep frame counts easy to read as time: 6 frames are 0.6 s.
constexpr float kFrame = 0.1f;

// Shared by both fixtures, so the broken templates are parsed with the same component types as the
// real one.
void RegisterRoofModules(Engine::Assets::AssetDatabase& database, Engine::Assets::ComponentRegistry& registry,
                         const Engine::BehaviourRegistry& behaviours) {
  Game::RegisterObstaclesComponents(registry);
  Engine::RegisterRenderAssets(database, registry);
  Engine::RegisterAnimationAssets(database, registry, behaviours);
}

// The shipped roof officer, placed on a roof.
struct RoofPoliceTest : ::testing::Test {
  RoofPoliceTest() {
    RegisterRoofModules(database, registry, behaviours);
    prefab = database.Load<Engine::Assets::Prefab>("prefabs/roof_police/roof_police");
    Engine::Node& node =
        prefab->Instantiate(scene, registry, {1.6f, 41.5f, 0.9f}, glm::quat(1, 0, 0, 0), &roof);
    police = node.Get<RoofPolice>();
    loop.Step(kFrame);  // the animator's first evaluation: in its entry state
  }

  Engine::AnimatorStateInfo State() const { return police->GetAnimator()->GetCurrentStateInfo(0); }
  // The move shifts the "Model" child, not the officer's own node, so progress is read from its
  // local position.
  glm::vec3 ModelPosition() const { return police->GetNode().FindChild("Model")->LocalPosition(); }
  // The state must be playing before its length can be read, hence the step. The animator is left
  // in that state, so a caller who needs the idle officer has to reset him.
  float Length(const char* state) {
    police->GetAnimator()->Play(state);
    loop.Step(kFrame);
    return State().length;
  }

  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::Node& roof = scene.CreateNode("Roof");
  std::shared_ptr<const Engine::Assets::Prefab> prefab;
  RoofPolice* police = nullptr;
};

}  // namespace

TEST_F(RoofPoliceTest, StandsIdleWithHisSpeechAnchorAboveHisHead) {
  ASSERT_TRUE(police);
  ASSERT_TRUE(police->GetAnimator());
  EXPECT_TRUE(State().IsName("Idle"));
  Engine::Node* anchor = police->DialoguePoint();
  ASSERT_TRUE(anchor);
  EXPECT_TRUE(anchor->IsChildOf(police->GetNode()));
  const Engine::Node* head = police->GetNode().FindChild("Model/Head");
  ASSERT_TRUE(head);
  // Compared with the head's height instead of a fixed number, so the model may change its size.
  EXPECT_GT(anchor->Position().y, head->Position().y);
}

TEST_F(RoofPoliceTest, MovePlaysMoveFromItsBeginningEveryTime) {
  // The second round starts while the first move is still running, which shows that Move restarts
  // it instead of letting it go on.
  for (int time = 0; time < 2; ++time) {
    police->Move();
    loop.Step(kFrame);
    EXPECT_TRUE(State().IsName("Move"));
    // Exactly zero: the step that switches the state does not advance it as well.
    EXPECT_EQ(State().normalizedTime, 0.0f) << "call " << time;
    EXPECT_FALSE(police->GetAnimator()->IsInTransition(0));
    // Far enough into the clip that the next round's zero can come from nothing but a restart.
    loop.Run(6, kFrame);
    EXPECT_GT(State().normalizedTime, 0.4f);
  }
  // Played to its end, he stays where the move took him: forward at the roof's edge.
  loop.Run(20, kFrame);
  EXPECT_TRUE(State().IsName("Move"));
  // He starts at z = 0.8, as the reset test shows, so a value below 0.1 means he has reached the
  // edge and was not put back when the clip ended.
  EXPECT_LT(ModelPosition().z, 0.1f);
}

TEST_F(RoofPoliceTest, ResetJumpsToTheEndOfIdleWhateverHeWasPlaying) {
  struct Case {
    const char* what;
    int moveFrames;  // -1: no Move, he stays idle
  };
  const Case cases[] = {{"idle mid-loop", -1}, {"half-way through Move", 5}, {"after Move ended", 30}};
  for (const Case& c : cases) {
    if (c.moveFrames >= 0) {
      police->Move();
      // One frame more than the case says, because the first one only switches the state. With 5,
      // six steps are run and Move has played for 0.5 s.
      loop.Run(c.moveFrames + 1, kFrame);
    } else {
      loop.Run(7, kFrame);
    }
    police->Reset();
    loop.Step(kFrame);
    EXPECT_TRUE(State().IsName("Idle")) << c.what;
    // 1 is the end of the clip, where a plain start of Idle would give 0.
    EXPECT_FLOAT_EQ(State().normalizedTime, 1.0f) << c.what;
    EXPECT_FALSE(police->GetAnimator()->IsInTransition(0)) << c.what;
    // No blend: the idle pose, back from the edge, at once.
    EXPECT_FLOAT_EQ(ModelPosition().z, 0.8f) << c.what;
  }
}

TEST_F(RoofPoliceTest, MoveWaiterWaitsOneFrameThenTheMoveLength) {
  const float moveLength = Length("Move");
  ASSERT_GT(moveLength, 0.0f);
  // With equal lengths, a waiter that read the state one frame too early would still pass.
  EXPECT_NE(moveLength, Length("Idle")) << "the wait must be told apart from Idle's length";
  // Length left the animator in a state started by hand; the wait must begin from the normal idle
  // officer.
  police->Reset();
  loop.Step(kFrame);

  // Started from an update, as the run's sequences do: the animator switches in that frame.
  struct Starter : Engine::Component {
    RoofPolice* police = nullptr;
    Engine::RoutineHandle waiter;
    // Starts the routine in the first update after the pointer is set, then clears the pointer so
    // later updates do not start another.
    void Update() override {
      if (police) waiter = police->StartRoutine(police->MoveWaiter());
      police = nullptr;
    }
  };
  Starter& starter = scene.CreateNode("Intro").AddComponent<Starter>();
  starter.police = police;
  loop.Step(kFrame);  // started; the animator switches to Move
  const Engine::RoutineHandle waiter = starter.waiter;
  EXPECT_TRUE(scene.Routines().IsRunning(waiter));
  EXPECT_TRUE(State().IsName("Move"));
  loop.Step(kFrame);  // one frame later the wait for the state's length starts
  // Rounded to the nearest frame: a length of 1.0 s would give 10. The waiter must still run after
  // 9 of them and be done after 11, which leaves one frame of play on either side.
  const int frames = static_cast<int>(moveLength / kFrame + 0.5f);
  loop.Run(frames - 1, kFrame);
  EXPECT_TRUE(scene.Routines().IsRunning(waiter)) << "still moving";
  loop.Run(2, kFrame);
  EXPECT_FALSE(scene.Routines().IsRunning(waiter));
}

// --- authoring errors --------------------------------------------------------------------

namespace {

// Each test gets its own folder as asset root, removed again at the end. The root is declared
// before the database, which is built from it.
struct RoofPoliceAuthoringTest : ::testing::Test {
  RoofPoliceAuthoringTest() {
    std::filesystem::create_directories(root / "prefabs");
    RegisterRoofModules(database, registry, behaviours);
  }
  ~RoofPoliceAuthoringTest() override { std::filesystem::remove_all(root); }

  // The process id and the test's name keep parallel runs and other tests out of this folder.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("rappel-roof-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{root, &registry};
};

}  // namespace

TEST_F(RoofPoliceAuthoringTest, MissingOrWrongReferencesNameTheFileAndTheField) {
  struct Case {
    const char* what;
    const char* fields;
    const char* expected;
  };
  // The first two cases leave out a field and expect its name. In the other two the field is there
  // but its reference leads nowhere, so the message must give the path to it inside the file.
  const Case cases[] = {
      {"no animator", R"("dialoguePoint": "@Speech")", "missing required field \"animator\""},
      {"no speech anchor", R"("animator": "@Model:Animator")", "missing required field \"dialoguePoint\""},
      {"animator on a node without one", R"("animator": "@Speech:Animator", "dialoguePoint": "@Speech")",
       "/components/0/animator"},
      {"speech anchor outside the officer", R"("animator": "@Model:Animator", "dialoguePoint": "@Nowhere")",
       "/components/0/dialoguePoint"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A path of its own for each case, so the file named in the error can only be the one just
    // written.
    const std::string path = "prefabs/officer" + std::to_string(index++);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(root / (path + ".json"))
        << R"({ "name": "RoofPolice", "components": [ { "type": "RoofPolice", )" << c.fields
        << R"( } ], "children": [ { "name": "Model", "components": [ { "type": "Animator" } ] }, { "name": "Speech" } ] })";
    try {
      database.Load<Engine::Assets::Prefab>(path);
      // Reached only if the load did not throw. The loop goes on, so one run reports each failing
      // case.
      ADD_FAILURE() << c.what << ": loaded without an error";
    } catch (const Engine::Assets::AssetError& error) {
      EXPECT_EQ(error.File(), path + ".json") << c.what;
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}
