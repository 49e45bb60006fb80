/*
 * Checks that spoken lines appear in bubbles over their speakers, stay for the right time and go
 * back to a pool. A test starts a line as a coroutine through the fixture's caller, steps the
 * frame loop until the caller or the bubble is done, and compares engine time with the lengths of
 * the show and hide animations. Timing, reuse of bubbles, text by level, position on screen and
 * language are covered this way. A second fixture writes small prefabs to a temporary folder and
 * checks that faulty fields are refused at load, with the file and the path of the field.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogueFixture.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetError.h"
#include "engine/di/Container.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"
#include "game/level/LevelsManager.h"
#include "game/obstacles/ObstaclesRegistration.h"
#include "game/obstacles/roof/RoofPolice.h"
#include "support/AllocationCounter.h"
#include "support/ScopedStrings.h"

using DialogueTest::kFrame;
using Gameplay::DialogueCloud;
using Gameplay::DialogueSystem;

namespace {

// Sets round numbers for the delay (1 s) and the stay (2 s), while the animation lengths are read
// from the states themselves. The expected times therefore follow the clips if they are changed.
struct DialogueSystemTest : DialogueTest::DialogueFixture {
  DialogueSystemTest() {
    dialogue->showDelay = 1.0f;
    dialogue->showDuration = 2.0f;
    show = StateLength("ShowDialogue");
    hide = StateLength("HideDialogue");
  }
  // Projects a node's world position through the camera and drops the depth, to compare with a
  // bubble's x and y.
  glm::vec2 ScreenOf(const Engine::Node& node) const {
    return glm::vec2(camera->WorldToScreenPoint(node.Position()));
  }
  float show = 0.0f;
  float hide = 0.0f;
};

// A wait of `seconds` after a one-frame wait ends within a frame or two past its due time.
#define EXPECT_TOOK(actual, seconds)                      \
  do {                                                    \
    EXPECT_GE((actual) + 1e-6, (seconds));                \
    EXPECT_LE((actual), (seconds) + 2.0 * kFrame + 1e-6); \
  } while (false)

}  // namespace

TEST_F(DialogueSystemTest, ShippedBubbleShowsTheLineOverItsSpeakerAtOnce) {
  ASSERT_TRUE(dialogue);
  ASSERT_GE(dialogue->roof.size(), 2u);
  // A length of zero would let the timing tests pass without showing that the animations are
  // waited for.
  ASSERT_GT(show, 0.0f);
  ASSERT_GT(hide, 0.0f);
  caller->Run(dialogue->SayRoof(officer, 0, false));
  DialogueCloud* cloud = Cloud();
  // No frame has run yet: the bubble must be up by the time the call that starts the line returns.
  ASSERT_TRUE(cloud);
  EXPECT_TRUE(cloud->GetNode().ActiveInHierarchy());
  EXPECT_EQ(cloud->Target(), officer.point);
  ASSERT_TRUE(cloud->Label());
  EXPECT_EQ(cloud->Label()->text, dialogue->roof[0].Text(1));
  const glm::vec2 expected = ScreenOf(*officer.point);
  EXPECT_NEAR(cloud->GetNode().Position().x, expected.x, 0.01f);
  EXPECT_NEAR(cloud->GetNode().Position().y, expected.y, 0.01f);
  EXPECT_EQ(cloud->GetNode().Rotation(), glm::quat(1, 0, 0, 0));
  // Its show animation starts with the bubble: it is growing a few frames later.
  loop.Run(3, kFrame);
  EXPECT_TRUE(cloud->GetAnimator()->GetCurrentStateInfo(0).IsName("ShowDialogue"));
  // Growth starts from a small scale, so a few frames are needed before the body has a visible
  // size.
  EXPECT_GT(cloud->GetNode().FindChild("Body")->LocalScale().x, 0.0f);
}

TEST_F(DialogueSystemTest, CallerGoesOnAndBubbleHidesOnTheTimeline) {
  // The flag decides when the caller goes on: with finish, once the show animation has ended;
  // without it, after the delay of 1 s as well. The bubble then stays 2 s and hides. With a show
  // of 0.5 s, the caller resumes after 0.5 or 1.5 s and the hide begins at 2.5 or 3.5 s.
  struct Case {
    bool finish;
    double callerAfter;  // after the one-frame wait
    double goneAfter;
  };
  const Case cases[] = {
      {false, show + 1.0, show + 1.0 + 2.0 + hide},
      {true, show, show + 2.0 + hide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finish ? "finish" : "not finish");
    // Both cases run on one clock that is never reset, so times are measured from here and not
    // from zero.
    const double start = Engine::Time::Now();
    caller->Run(dialogue->SayCaught(robber, 1, c.finish));
    DialogueCloud* cloud = Cloud();
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->Label()->text, dialogue->caught[1].Text(1));
    Until([&] { return caller->done; });
    EXPECT_TOOK(caller->endedAt - start, kFrame + c.callerAfter);
    EXPECT_FALSE(cloud->IsInPool()) << "the bubble stays after its caller went on";
    // The caller has already finished, so the hide has to run on its own, without anybody waiting
    // for the line.
    Until([&] { return cloud->IsInPool(); });
    // The hide adds a second one-frame wait.
    EXPECT_TOOK(Engine::Time::Now() - start, 2 * kFrame + c.goneAfter);
    EXPECT_FALSE(cloud->GetNode().ActiveSelf());
  }
  // Both lines used one bubble, handed back and taken again.
  EXPECT_EQ(pool.CreatedCount(), 1u);
  // One bubble created for two lines and one idle at the end: it was returned once, neither lost
  // nor handed back twice.
  EXPECT_EQ(pool.IdleCount("DialogueCloud"), 1u);
}

// Each moment says one of its alternatives per level; the officer's line and the robber's
// answer come from the same place in their lists, so a joke and its punchline stay together.
TEST_F(DialogueSystemTest, ShippedLinesVaryByLevelAndAnswerEachOther) {
  const auto& officerLines = dialogue->roof[0].Lines();
  const auto& robberLines = dialogue->roof[1].Lines();
  // At least three lines are needed for the cases below, which expect line index 2.
  ASSERT_GE(officerLines.size(), 3u);
  ASSERT_EQ(officerLines.size(), robberLines.size());
  for (const auto* list : {&dialogue->caught, &dialogue->win}) ASSERT_GE(list->at(0).Lines().size(), 3u);
  const int count = static_cast<int>(officerLines.size());
  struct Case {
    int level;
    std::size_t line;
  };
  const Case cases[] = {
      {1, 0}, {2, 1}, {count, static_cast<std::size_t>(count - 1)}, {count + 1, 0}, {2 * count + 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    dialogue->SetLevel(c.level);
    // With finish set, the caller is free as soon as the bubble is fully shown, so the robber's
    // answer starts while the officer's line is still up.
    caller->Run(dialogue->SayRoof(officer, 0, true));
    Until([&] { return caller->done; });
    caller->Run(dialogue->SayRoof(robber, 1, true));
    Until([&] { return caller->done; });
    std::vector<std::string> shown;
    // Cloud gives null past the last bubble, which ends the loop. Idle bubbles are left out
    // because they may still carry an old text.
    for (std::size_t i = 0; Cloud(i); ++i)
      if (!Cloud(i)->IsInPool()) shown.push_back(Cloud(i)->Label()->text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), officerLines[c.line]), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), robberLines[c.line]), shown.end());
    // Waits for both bubbles to come back, so that a line from this level cannot be found among
    // those of the next. The second may not exist, hence the null check.
    Until([&] { return Cloud(0)->IsInPool() && (!Cloud(1) || Cloud(1)->IsInPool()); });
  }
  // Every line of a list is different: the variety is real.
  std::set<std::string> unique(officerLines.begin(), officerLines.end());
  // A set drops duplicates, so equal sizes mean that no line occurs twice.
  EXPECT_EQ(unique.size(), officerLines.size());
}

TEST_F(DialogueSystemTest, TheLevelComesFromTheLevelsManagerUnlessSomeoneSetsIt) {
  EXPECT_EQ(dialogue->CurrentLevel(), 1);  // nobody told it anything
  Level::LevelsManager::Settings settings;
  Level::LevelsManager levels(settings);
  levels.SetLevel(3);
  Engine::Di::Container container;
  container.BindInstance(levels);
  // From here on the level is asked of the manager bound in the container. Before that, the system
  // fell back to level 1.
  dialogue->Inject(container);
  EXPECT_EQ(dialogue->CurrentLevel(), 3);
  caller->Run(dialogue->SayCaught(officer, 0, true));
  EXPECT_EQ(Cloud()->Label()->text, dialogue->caught[0].Text(3));
  // Level 3 takes the line at index 2, as levels start at 1 and indices at 0.
  EXPECT_EQ(dialogue->caught[0].Text(3), dialogue->caught[0].Lines()[2]);
  levels.SetLevel(4);  // read at each line, not once
  EXPECT_EQ(dialogue->CurrentLevel(), 4);
  // An explicit level takes precedence over the manager, which still says 4.
  dialogue->SetLevel(7);  // the loader's word wins
  EXPECT_EQ(dialogue->CurrentLevel(), 7);
}

TEST_F(DialogueSystemTest, MissingLinesShowNothingAndCostNoTime) {
  DialogueTest::Speaker mute;  // no dialogue point
  struct Case {
    const char* what;
    std::function<Engine::Routine()> say;
  };
  const Case cases[] = {
      {"index past the list", [&] { return dialogue->SayRoof(officer, 2, false); }},
      {"negative index", [&] { return dialogue->SayCaught(officer, -1, false); }},
      {"empty win list",
       [&] {
         // Emptied only when this case runs. The cases go in order and the one after it uses the
         // roof list, so it is not affected.
         dialogue->win.clear();
         return dialogue->SayComplete(officer, 0, false);
       }},
      {"speaker without a dialogue point", [&] { return dialogue->SayRoof(mute, 0, false); }},
  };
  for (const Case& c : cases) {
    caller->Run(c.say());
    // No frame is stepped between the call and this check, so the routine has to end before its
    // first wait. Even a wait of one frame would fail here.
    EXPECT_TRUE(caller->done) << c.what << ": ended inside the call";
  }
  // The refused lines must not even take a bubble from the pool.
  EXPECT_EQ(pool.CreatedCount(), 0u);
}

// The intro exchange as the run plays it: the roof speaker, then the robber, then the descent.
TEST_F(DialogueSystemTest, RoofWithOneLineStartsTheDescentAfterTheRoofSpeakersDelay) {
  // Leaves only index 0, so the robber's line at index 1 is past the end of the list.
  dialogue->roof.resize(1);
  // A static coroutine that takes pointers captures nothing: its frame holds its own copies of the
  // arguments, which stay good while it is suspended.
  struct Intro {
    static Engine::Routine Run(DialogueSystem* d, const Gameplay::ISpeakable* roofSpeaker,
                               const Gameplay::ISpeakable* robber) {
      co_await d->SayRoof(*roofSpeaker, 0, false);
      co_await d->SayRoof(*robber, 1, false);
    }
  };
  const double start = Engine::Time::Now();
  caller->Run(Intro::Run(dialogue, &officer, &robber));
  Until([&] { return caller->done; });
  // The first line alone accounts for the time: one frame, the show animation and the delay of 1
  // s. The skipped line adds nothing.
  EXPECT_TOOK(caller->endedAt - start, kFrame + show + 1.0);
  EXPECT_EQ(pool.CreatedCount(), 1u) << "the robber's line was skipped";
  EXPECT_EQ(Cloud()->Target(), officer.point);
}

TEST_F(DialogueSystemTest, SeveralBubblesAreUpAtOnceAndAllReturn) {
  struct Exchange {
    static Engine::Routine Run(DialogueSystem* d, const Gameplay::ISpeakable* a,
                               const Gameplay::ISpeakable* b) {
      // Without finish the second line waits for the show and the delay of the first. The
      // officer's bubble still has its stay of 2 s ahead of it then, so the two overlap.
      co_await d->SayCaught(*a, 0, false);
      co_await d->SayCaught(*b, 1, true);
    }
  };
  caller->Run(Exchange::Run(dialogue, &officer, &robber));
  Until([&] { return caller->done; });
  EXPECT_EQ(ShownCount(), 2u) << "the officer's bubble still stays while the robber's shows";
  EXPECT_NE(Cloud(0)->Target(), Cloud(1)->Target());
  Until([&] { return ShownCount() == 0; });
  // Both bubbles have to be idle before the exchange is repeated, or the count of created ones
  // would not prove reuse.
  EXPECT_EQ(pool.IdleCount("DialogueCloud"), 2u);
  caller->Run(Exchange::Run(dialogue, &officer, &robber));
  Until([&] { return caller->done; });
  EXPECT_EQ(pool.CreatedCount(), 2u) << "the second exchange reuses both bubbles";
}

TEST_F(DialogueSystemTest, BubbleFollowsItsMovingSpeakerEveryFrame) {
  caller->Run(dialogue->SayRoof(robber, 1, true));
  DialogueCloud* cloud = Cloud();
  ASSERT_TRUE(cloud);
  for (int frame = 0; frame < 12; ++frame) {
    // Moved before the frame is stepped, and the bubble is compared after it. It must catch up
    // within the same frame, so a follower that lags by one frame fails.
    robber.point->SetPosition(robber.point->Position() + glm::vec3(0.1f, -0.5f, 0.0f));  // descending
    loop.Step(kFrame);
    const glm::vec2 expected = ScreenOf(*robber.point);
    ASSERT_NEAR(cloud->GetNode().Position().x, expected.x, 0.01f) << "frame " << frame;
    ASSERT_NEAR(cloud->GetNode().Position().y, expected.y, 0.01f) << "frame " << frame;
  }
  // A speaker that goes away leaves the bubble where it was; it still hides on its own.
  const glm::vec3 last = cloud->GetNode().Position();
  // Destroys the node the bubble is following. From here on it has no target, must not reach for
  // the old one, and has to keep its last position.
  scene.Destroy(*robber.point);
  loop.Step(kFrame);
  EXPECT_EQ(cloud->GetNode().Position(), last);
  Until([&] { return cloud->IsInPool(); });
  EXPECT_TRUE(cloud->IsInPool());
}

TEST_F(DialogueSystemTest, HideInstantReturnsAtOnceAndTheOldHideSparesTheNextLine) {
  caller->Run(dialogue->SayRoof(officer, 0, true));
  Until([&] { return caller->done; });
  DialogueCloud* cloud = Cloud();
  cloud->HideInstant();
  EXPECT_TRUE(cloud->IsInPool());
  EXPECT_FALSE(cloud->GetNode().ActiveSelf());
  // A second return of the same bubble would put it in the pool twice, and two later lines could
  // then be given the same one.
  cloud->HideInstant();  // twice: still one idle bubble
  EXPECT_EQ(pool.IdleCount("DialogueCloud"), 1u);

  // The same bubble carries the next line; the first line's scheduled hide comes due
  // meanwhile and must leave it up.
  loop.Run(4, kFrame);
  caller->Run(dialogue->SayRoof(robber, 1, true));
  // Reuse is the point of the test: only if the same bubble carries the second line can the first
  // line's hide hit the wrong one.
  ASSERT_EQ(Cloud(), cloud);
  const double start = Engine::Time::Now();
  Until([&] { return cloud->IsInPool(); });
  // The old hide comes due 2 s after the first line was fully shown, which is about 2 s less four
  // frames into the second line. If it took effect, the bubble would be gone too early by roughly
  // the length of the show animation.
  EXPECT_TOOK(Engine::Time::Now() - start, kFrame + show + 2.0 + kFrame + hide);
}

TEST_F(DialogueSystemTest, SwitchingTheSystemOffHandsItsBubblesBack) {
  caller->Run(dialogue->SayRoof(officer, 0, true));
  Until([&] { return caller->done; });
  DialogueCloud* cloud = Cloud();
  ASSERT_FALSE(cloud->IsInPool());
  // Deactivating the node ends the routines that run on it, among them the scheduled hide, so the
  // bubble has to be handed back during this very call.
  dialogue->GetNode().SetActive(false);
  EXPECT_TRUE(cloud->IsInPool()) << "its hide died with the system; it must not stay up for good";
  dialogue->GetNode().SetActive(true);

  // Only disabling the component keeps its routines, and so the scheduled hide.
  caller->Run(dialogue->SayRoof(officer, 0, true));
  Until([&] { return caller->done; });
  // Unlike deactivating the node, this leaves the routines running. The bubble therefore stays up
  // now and goes when its time comes. The check uses the old pointer, as the returned bubble
  // carries this line too.
  dialogue->SetEnabled(false);
  EXPECT_FALSE(cloud->IsInPool());
  Until([&] { return cloud->IsInPool(); });
  EXPECT_TRUE(cloud->IsInPool());
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(DialogueSystemTest, FollowingASpeakerAllocatesNothing) {
  caller->Run(dialogue->SayRoof(robber, 1, true));
  Until([&] { return caller->done; });  // shown, its hide scheduled: what follows is steady
  ::Test::AllocationCounter counter;
  for (int frame = 0; frame < 8; ++frame) {
    // The speaker moves each frame, so the bubble really has to be placed anew while the
    // allocations are counted.
    robber.point->SetPosition(robber.point->Position() + glm::vec3(0.0f, -0.3f, 0.0f));
    loop.Step(kFrame);
  }
  EXPECT_EQ(counter.Count(), 0u);
}
#endif

// --- authoring errors --------------------------------------------------------------------

namespace {

// Works on loading alone, without a scene or a frame loop. The folder is made in the constructor
// body, after the database has been given its path, and is removed with its files when the test
// ends.
struct DialogueAuthoringTest : ::testing::Test {
  DialogueAuthoringTest() {
    std::filesystem::create_directories(root / "prefabs");
    DialogueTest::RegisterModules(database, registry, behaviours);
    // Two templates for the cases: a sound bubble with a label and an animator, and below it a
    // plain node without a bubble, for the case where the template is of the wrong kind.
    Write("prefabs/cloud", R"({ "name": "Cloud", "components": [
        { "type": "Animator" }, { "type": "DialogueCloud", "text": "@Label:Text", "animator": "@:Animator" } ],
        "children": [ { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] })");
    Write("prefabs/plain", R"({ "name": "Plain" })");
  }
  ~DialogueAuthoringTest() override { std::filesystem::remove_all(root); }
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root / (path + ".json")) << text;
  }

  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("rappel-dialogue-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{root, &registry};
};

}  // namespace

TEST_F(DialogueAuthoringTest, BadFieldsNameTheFileAndThePath) {
  struct Case {
    const char* what;
    const char* fields;
    const char* expected;
  };
  const char* good = R"("container": "@Bubbles", "template": "prefabs/cloud")";
  // Fields that a case is not about are kept sound where they are needed, so the error comes from
  // the one under test. The paths start with /components/0 as the system is the only component.
  // The unknown speaker also comes without a key, yet the error must point at the speaker.
  const Case cases[] = {
      {"negative delay", R"("showDelay": -1, "container": "@Bubbles", "template": "prefabs/cloud")",
       "/components/0/showDelay"},
      {"negative duration", R"("showDuration": -0.5, "container": "@Bubbles", "template": "prefabs/cloud")",
       "/components/0/showDuration"},
      {"no container", R"("template": "prefabs/cloud")", "missing required field \"container\""},
      {"no template", R"("container": "@Bubbles")", "missing required field \"template\""},
      {"template without a bubble", R"("container": "@Bubbles", "template": "prefabs/plain")",
       "/components/0/template"},
      {"phrase without a key",
       R"("roof": [ { "speaker": "Police" } ], "container": "@Bubbles", "template": "prefabs/cloud")",
       "/components/0/roof/0"},
      {"a key with no lines",
       R"("caught": [ { "key": "dialogue.caught.nobody" } ], "container": "@Bubbles", "template": "prefabs/cloud")",
       "/components/0/caught/0/key"},
      {"lines written in place of a key",
       R"("win": [ { "texts": ["Go!"] } ], "container": "@Bubbles", "template": "prefabs/cloud")",
       "/components/0/win/0"},
      {"unknown speaker",
       R"("win": [ { "speaker": "Driver", "text": "Go!" } ], "container": "@Bubbles", "template": "prefabs/cloud")",
       "/components/0/win/0/speaker"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A new file for each case, so that no load can be answered with the prefab of an earlier one.
    const std::string path = "prefabs/system" + std::to_string(index++);
    Write(path, std::string(R"({ "name": "Dialogue", "components": [ { "type": "DialogueSystem", )") +
                    c.fields + R"( } ], "children": [ { "name": "Bubbles" } ] })");
    try {
      database.Load<Engine::Assets::Prefab>(path);
      ADD_FAILURE() << c.what << ": loaded without an error";
    } catch (const Engine::Assets::AssetError& error) {
      EXPECT_EQ(error.File(), path + ".json") << c.what;
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
  // The same system with sound fields loads.
  Write("prefabs/good", std::string(R"({ "name": "Dialogue", "components": [ { "type": "DialogueSystem", )") +
                            good + R"( } ], "children": [ { "name": "Bubbles" } ] })");
  // The control for the cases above: the JSON around the fields is the same, so their failures
  // come from the fields and not from the frame they are set in.
  EXPECT_NO_THROW(database.Load<Engine::Assets::Prefab>("prefabs/good"));
}

TEST_F(DialogueAuthoringTest, BubbleWithoutItsLabelOrAnimatorIsAnError) {
  struct Case {
    const char* what;
    const char* fields;
    const char* expected;
  };
  // The animator is component 0 here and the bubble component 1, hence the index in the expected
  // path. The last case names a component type that the Label node does not have.
  const Case cases[] = {
      {"no label", R"("animator": "@:Animator")", "missing required field \"text\""},
      {"no animator", R"("text": "@Label:Text")", "missing required field \"animator\""},
      {"label that is not a text", R"("text": "@Label:Animator", "animator": "@:Animator")",
       "/components/1/text"},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = "prefabs/bubble" + std::to_string(index++);
    Write(path,
          std::string(
              R"({ "name": "Cloud", "components": [ { "type": "Animator" }, { "type": "DialogueCloud", )") +
              c.fields +
              R"( } ], "children": [ { "name": "Label", "components": [ { "type": "Text" } ] } ] })");
    try {
      database.Load<Engine::Assets::Prefab>(path);
      ADD_FAILURE() << c.what << ": loaded without an error";
    } catch (const Engine::Assets::AssetError& error) {
      EXPECT_EQ(error.File(), path + ".json") << c.what;
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

TEST_F(DialogueSystemTest, BubbleGrowsToFitItsLineButNeverBelowItsAuthoredSize) {
  // Texts of the test's own, so that the widths do not depend on the wording of the shipped lines.
  const TestSupport::ScopedStrings lines{
      {"test.short", {"Hi"}}, {"test.long", {"A much longer line than any bubble's authored width"}}};
  dialogue->roof = {{DialogueSystem::Speaker::Police, "test.short"},
                    {DialogueSystem::Speaker::Player, "test.long"}};
  float widths[2] = {};
  for (int index = 0; index < 2; ++index) {
    caller->Run(dialogue->SayRoof(officer, index, true));
    DialogueCloud* cloud = Cloud();
    ASSERT_TRUE(cloud);
    const auto* body = cloud->GetNode().FindChild("Body")->Get<Engine::RectTransform>();
    ASSERT_TRUE(body);
    // Without a font the text has no width and there is nothing to measure, so the test is skipped
    // and not failed.
    if (cloud->Label()->PreferredSize().x <= 0.0f) GTEST_SKIP() << "no UI font on this machine";
    widths[index] = body->sizeDelta.x;
    // Up to its widest the body holds the line on one line; a longer one wraps inside it.
    ASSERT_GT(cloud->MaxWidth(), 0.0f);
    // The widest the text may be: the limit of the body less the padding around the text.
    // Measuring with this width gives the size of the text after wrapping.
    const float wrapWidth = cloud->MaxWidth() - cloud->Padding().x;
    EXPECT_GE(body->sizeDelta.x, cloud->Label()->PreferredSize(wrapWidth).x) << index;
    EXPECT_LE(body->sizeDelta.x, cloud->MaxWidth()) << index;
    EXPECT_FALSE(cloud->Label()->Fitted().Cut()) << index;
    // Returns the bubble before the next line, so that Cloud finds the same one again with its new
    // size.
    cloud->HideInstant();
  }
  // 160 is the authored width of the body, which acts as a lower limit: a short text alone would
  // need less.
  EXPECT_EQ(widths[0], 160.0f) << "a short line keeps the authored size";
  EXPECT_GT(widths[1], widths[0]);
}

// A speaker at the side of the screen: the body stays inside it and its tail still points at
// the speaker; one in the middle keeps the bubble centred over him; a line wider than the
// screen is centred on the screen.
TEST_F(DialogueSystemTest, BubbleStaysOnScreenWithItsTailAtTheSpeaker) {
  struct Case {
    const char* what;
    float speakerX;  // world
    const char* line;
  };
  const Case cases[] = {
      {"left side", -5.0f, "Freeze! Nowhere to run!"},
      {"middle", 0.0f, "Freeze! Nowhere to run!"},
      {"right side", 5.0f, "Freeze! Nowhere to run!"},
      {"at the very edge", 6.2f, "Freeze! Nowhere to run!"},
      {"wider than the screen", 6.2f,
       "A line far too long for any bubble to hold on a phone's narrow screen"},
  };
  // Corners 0 and 2 lie diagonally opposite each other, so their mean is the centre of the
  // rectangle.
  const auto centre = [](const Engine::RectTransform& rect) {
    glm::vec2 corners[4];
    rect.ScreenCorners(corners);
    return (corners[0] + corners[2]) * 0.5f;
  };
  for (const Case& c : cases) {
    officer.point->SetPosition({c.speakerX, 4.0f, 0.0f});
    const TestSupport::ScopedStrings line{{"test.line", {c.line}}};
    dialogue->roof = {{DialogueSystem::Speaker::Police, "test.line"}};
    caller->Run(dialogue->SayRoof(officer, 0, true));
    DialogueCloud* cloud = Cloud();
    ASSERT_TRUE(cloud) << c.what;
    // The division is cut down to whole frames, so two more are added to get past the end of the
    // animation. Measured earlier, the corners would be those of a body still growing.
    loop.Run(static_cast<int>(show / kFrame) + 2, kFrame);  // shown at full size
    const auto& body = *cloud->GetNode().FindChild("Body")->Get<Engine::RectTransform>();
    const auto& tail = *cloud->GetNode().FindChild("Body")->FindChild("Tail")->Get<Engine::RectTransform>();
    glm::vec2 corners[4];
    body.ScreenCorners(corners);
    const float speaker = ScreenOf(*officer.point).x;
    // The screen is 540 wide. The speaker himself has to be on it, or the checks on the tail would
    // make no sense.
    ASSERT_GT(speaker, 0.0f) << c.what;
    ASSERT_LT(speaker, 540.0f) << c.what;
    // The body keeps 12 px from both sides, which leaves 516. A wider one cannot keep both margins
    // and is centred at 270, wherever the speaker is.
    if (body.Size().x > 540.0f - 24.0f) {
      EXPECT_NEAR(centre(body).x, 270.0f, 0.5f) << c.what;
    } else {
      EXPECT_GE(corners[0].x, 12.0f - 0.5f) << c.what;
      EXPECT_LE(corners[2].x, 528.0f + 0.5f) << c.what;
      // Under the speaker, or as near him as the body's straight edge (48 px from its sides) lets it.
      EXPECT_NEAR(centre(tail).x, std::clamp(speaker, corners[0].x + 48.0f, corners[2].x - 48.0f), 0.5f)
          << c.what << ": the tail points at the speaker";
      // Centring is expected only where the body would fit with its margins. A body 200 wide over
      // a speaker at 100 would begin at 0, so it is pushed inwards and this check does not apply.
      if (speaker - body.Size().x * 0.5f > 12.0f && speaker + body.Size().x * 0.5f < 528.0f) {
        EXPECT_NEAR(centre(body).x, speaker, 0.5f) << c.what << ": room enough, centred over the speaker";
      }
    }
    cloud->HideInstant();
  }
}

TEST_F(DialogueSystemTest, TheRoofOfficerSpeaksThroughTheSpeakerInterface) {
  // The fixture may have registered these components already, so this asks first and does not
  // register them twice.
  if (!registry.Has("RoofPolice")) Game::RegisterObstaclesComponents(registry);
  Engine::Node& node = database.Load<Engine::Assets::Prefab>("prefabs/roof_police/roof_police")
                           ->Instantiate(scene, registry, {0.0f, 5.0f, 0.0f}, glm::quat(1, 0, 0, 0));
  const auto* roofPolice = node.Get<Gameplay::Obstacles::RoofPolice>();
  ASSERT_TRUE(roofPolice);
  caller->Run(dialogue->SayRoof(*roofPolice, 0, false));
  ASSERT_TRUE(Cloud());
  EXPECT_EQ(Cloud()->Target(), roofPolice->DialoguePoint());
}

// A bubble up while the player switches the language says its line in the new one, its body
// fitted to it from the next frame.
TEST_F(DialogueSystemTest, AShownBubbleFollowsAChangeOfLanguage) {
  caller->Run(dialogue->SayRoof(officer, 0, true));
  DialogueCloud* cloud = Cloud();
  ASSERT_TRUE(cloud);
  if (cloud->Label()->PreferredSize().x <= 0.0f) GTEST_SKIP() << "no UI font on this machine";
  ASSERT_TRUE(Engine::StringTable::Global().SetLanguage("ru"));
  // Checked before any frame: the text changes within the language switch itself, while the body
  // is fitted only in the frame that follows.
  EXPECT_EQ(cloud->Label()->text, Engine::StringTable::Global().Get("dialogue.roof.police", 0));
  loop.Run(1, kFrame);
  const auto* body = cloud->GetNode().FindChild("Body")->Get<Engine::RectTransform>();
  // The width is that of the wrapped text plus its padding. This equality needs a line wide enough
  // to outgrow the authored width, since a shorter one would leave the body at that size.
  EXPECT_FLOAT_EQ(body->sizeDelta.x, cloud->Label()->PreferredSize(cloud->MaxWidth() - cloud->Padding().x).x +
                                         cloud->Padding().x);
  // The string table is global and outlives the test, so English is set again for the tests that
  // run after it.
  Engine::StringTable::Global().SetLanguage("en");
}
