// The rope as the player sees it at 540 x 960 on the shipped scene: its drawn end in the
// robber's hands in every state of a run (the roof jump, the descent's push-offs, a boost, a
// pick), no tail hanging below him, and nothing pointing up into the sky on a retry's menu.
#include "GameFixture.h"

#include <algorithm>
#include <map>

#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"

using namespace E2e;
using States::State;

namespace {

constexpr const char* kLogicStates[] = {"RoofRest",  "RoofJump", "Move", "Boost",
                                        "PickBonus", "Caught",   "Lose", "Victory"};

struct RopeInHandsTest : GameFixture {
  const Engine::Camera& Camera() const { return *Find("Main Camera")->Get<Engine::Camera>(); }
  glm::vec2 Screen(const glm::vec3& world) const { return glm::vec2(Camera().WorldToScreenPoint(world)); }
  std::span<const glm::vec3> Drawn() const { return Find("Rope")->Get<Engine::LineRenderer>()->Positions(); }
  glm::vec3 Hands() const {
    return 0.5f * (Find("Robber/Model/Body/Chest/LeftArm/LeftForearm/LeftHand")->Position() +
                   Find("Robber/Model/Body/Chest/RightArm/RightForearm/RightHand")->Position());
  }
  // Pixels between the drawn rope's end and the point between his hands.
  float Gap() const { return glm::distance(Screen(Drawn().back()), Screen(Hands())); }
  std::string LogicState() const {
    const auto info = Find("Robber")->Get<Engine::Animator>()->GetCurrentStateInfo();
    for (const char* name : kLogicStates)
      if (info.IsName(name)) return name;
    return "?";
  }
};

}  // namespace

// (The drawn end once lagged a frame behind and was pinned to a point fixed on the robber's
// root: up to 29 px from his hands in a boost, 22 px in the descent and the pick. The slack
// of 8 m of rest length, for 2 m from the roof to his hands, hung below him in a loop.)
TEST_F(RopeInHandsTest, TheDrawnRopeEndsInTheRobbersHandsInEveryStateOfARunWithNoTailBelowHim) {
  // A kick into a boost on floor 7, loot on floor 3 (picked on the way down), then the car.
  levels = nlohmann::json::array(
      {{{"floors", 9},
        {"obstacles", {{{"floor", 7}, {"mid", "PoliceRight"}}, {{"floor", 3}, {"mid", "Bonus"}}}}}});
  Launch();
  Frames(5);
  Press({270.0f, 200.0f});
  Frames(1);
  ASSERT_EQ(Top(), State::Game);
  std::map<std::string, float> worstGap, worstTail;
  for (int frame = 0; frame < 2400 && Top() == State::Game; ++frame) {
    Frames(1);
    if (Top() != State::Game) break;
    const std::string state = LogicState();
    worstGap[state] = std::max(worstGap[state], Gap());
    // Metres of rope hanging below his feet.
    const float feet = Find("Robber")->Position().y;
    float lowest = feet;
    for (const glm::vec3& point : Drawn()) lowest = std::min(lowest, point.y);
    worstTail[state] = std::max(worstTail[state], feet - lowest);
  }
  for (const char* state : {"RoofRest", "RoofJump", "Move", "Boost", "PickBonus", "Victory"}) {
    SCOPED_TRACE(state);
    ASSERT_TRUE(worstGap.count(state)) << "the run went through it";
    EXPECT_LT(worstGap[state], 2.0f) << "pixels between the rope's end and his hands";
    EXPECT_LT(worstTail[state], 0.1f) << "metres of rope hanging below his feet";
  }
}

// After a loss low on the building, "TRY AGAIN" puts the robber back on the roof: from the
// fade's mid-point on, the rope runs from its anchor to his hands and nothing of it rises
// above them into the sky. (The rope left hanging down the facade once sprang up past the
// roof for several frames as both its ends came back.)
TEST_F(RopeInHandsTest, ARetrysMenuShowsTheRopeBetweenTheRoofAndHisHands) {
  levels =
      nlohmann::json::array({{{"floors", 9}, {"obstacles", {{{"floor", 2}, {"mid", "AirConditioner"}}}}}});
  Launch();
  Frames(5);
  Press({270.0f, 200.0f});
  ASSERT_TRUE(FramesUntil([&] { return Top() == State::GameOver; }));
  Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, {270.0f, 200.0f}});
  Frames(60);
  Engine::Input::Queue({Engine::InputEvent::Type::PointerDown, {270.0f, 378.0f}});  // "TRY AGAIN"
  Frames(1);
  Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, {270.0f, 378.0f}});
  ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
  const float anchor = Find("Rope")->Position().y;
  for (int frame = 0; frame < 90; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame) + " of the menu");
    float highest = -1e9f;
    for (const glm::vec3& point : Drawn()) highest = std::max(highest, point.y);
    EXPECT_LT(highest, std::max(anchor, Hands().y) + 0.1f);
    EXPECT_LT(Gap(), 2.0f);
    Frames(1);
  }
}
