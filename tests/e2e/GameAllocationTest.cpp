// Steady frames of a whole level attempt, from the menu to the result panel, allocate
// nothing once the game has played the same kind of level once; a warm level load creates
// no new objects.
#include "GameFixture.h"

#include "engine/di/Container.h"
#include "game/flow/LevelsLoader.h"
#include "game/foundation/PoolManager.h"
#include "game/level/building/BuildingBuilder.h"
#include "support/AllocationCounter.h"

using namespace E2e;
using States::State;

namespace {

struct GameAllocationTest : GameFixture {
  bool counting = false;
  // Frames until `done`, counting the allocations of each frame; returns the frames that
  // allocated, with how much.
  // Frames that made a new pooled object (a loot variant, a bubble or an effect seen for the
  // first time) are first uses, not steady frames; they are counted apart.
  int firstUseFrames = 0;

  std::vector<std::pair<int, std::size_t>> CountedFramesUntil(const std::function<bool()>& done, int limit) {
    std::vector<std::pair<int, std::size_t>> allocating;
    for (int frame = 0; frame < limit && !done(); ++frame) {
      std::size_t count = 0;
      const std::size_t created = Pool::PoolManager::Instance()->CreatedCount();
      if (counting) {
        ::Test::AllocationCounter counter;
        session->Step();
        count = counter.Count();
      } else {
        session->Step();
      }
      if (Pool::PoolManager::Instance()->CreatedCount() != created) {
        ++firstUseFrames;
        continue;
      }
      if (count > 0) allocating.emplace_back(frame, count);
    }
    return allocating;
  }
};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(GameAllocationTest, AWholeAttemptFromMenuToResultAllocatesNothingOnceWarm) {
  // Two levels alike, with every kind of obstacle the robber meets on his way down.
  const auto level = nlohmann::json::parse(R"({ "floors": 10, "obstacles": [
      { "floor": 9, "left": "Helicopter" },
      { "floor": 7, "left": "AirConditioner", "mid": "Bonus" },
      { "floor": 5, "mid": "PoliceRight", "right": "PoliceLeft" },
      { "floor": 2, "right": "AirConditioner" } ] })");
  levels = nlohmann::json::array({level, level, level});
  Launch();
  const auto play = [&](std::vector<std::pair<int, std::size_t>>& allocating) {
    for (auto& [frame, count] : CountedFramesUntil([] { return false; }, 30))
      allocating.emplace_back(frame, count);
    Press(kHoldPoint);
    for (auto& entry : CountedFramesUntil([&] { return Find("UI/Complete") || Find("UI/GameOver"); }, 4000))
      allocating.push_back(entry);
    Release(kHoldPoint);
    for (auto& entry : CountedFramesUntil([] { return false; }, 60)) allocating.push_back(entry);
  };
  // Two attempts warm up: the first on a building plays the roof exchange and a retry only
  // the jump, so they meet the obstacles at other moments; the counted third repeats one.
  std::vector<std::pair<int, std::size_t>> warmUp;
  for (int attempt = 0; attempt < 2; ++attempt) {
    play(warmUp);
    ASSERT_TRUE(Find("UI/Complete") || Find("UI/GameOver"));
    Tap(Find("UI/Complete") ? glm::vec2(270.0f, 438.0f) : glm::vec2(270.0f, 378.0f));
    ASSERT_TRUE(FramesUntil([&] { return Top() == State::Menu; }, 120));
    Frames(60);
  }

  std::vector<std::pair<int, std::size_t>> allocating;
  counting = true;
  play(allocating);
  ASSERT_TRUE(Find("UI/Complete") || Find("UI/GameOver"));
  for (const auto& [frame, count] : allocating)
    ADD_FAILURE() << "frame " << frame << " allocated " << count << " times";
}

// Paused frames, with the keys walking the pause card's focus, allocate nothing once warm.
TEST_F(GameAllocationTest, PausedFramesWithTheFocusMovingAllocateNothing) {
  levels = nlohmann::json::array({nlohmann::json::parse(R"({ "floors": 6, "obstacles": [
      { "floor": 4, "left": "Helicopter" } ] })")});
  Launch();
  Frames(5);
  Press(kHoldPoint);
  Frames(200);
  const auto key = [](Engine::Key k, bool down) {
    Engine::Input::Queue(Engine::InputEvent::KeyEvent(
        down ? Engine::InputEvent::Type::KeyDown : Engine::InputEvent::Type::KeyUp, k));
  };
  key(Engine::Key::Escape, true);
  Frames(1);
  key(Engine::Key::Escape, false);
  ASSERT_TRUE(Find("UI/Pause/Card"));
  const auto walk = [&](int frames) {
    std::vector<std::pair<int, std::size_t>> allocating;
    for (int i = 0; i < frames; i += 10) {
      key(Engine::Key::Down, true);
      for (auto& entry : CountedFramesUntil([] { return false; }, 5)) allocating.push_back(entry);
      key(Engine::Key::Down, false);
      for (auto& entry : CountedFramesUntil([] { return false; }, 5)) allocating.push_back(entry);
    }
    return allocating;
  };
  walk(60);
  counting = true;
  for (const auto& [frame, count] : walk(120))
    ADD_FAILURE() << "frame " << frame << " allocated " << count << " times";
  EXPECT_TRUE(Find("UI/Pause/Card")) << "still paused";
}
#endif

namespace {
std::size_t NodesBelow(const Engine::Node& node) {
  std::size_t count = 1;
  for (std::size_t i = 0; i < node.ChildCount(); ++i) count += NodesBelow(*node.Child(i));
  return count;
}
}  // namespace

TEST_F(GameAllocationTest, AWarmLoadOfAFortyFloorLevelCreatesNoNewObjects) {
  auto floors = nlohmann::json::array();
  for (int floor = 2; floor <= 40; floor += 2)
    floors.push_back({{"floor", floor},
                      {"left", floor % 6 == 0 ? "Helicopter" : "PoliceLeft"},
                      {"mid", "Bonus"},
                      {"right", "AirConditioner"}});
  levels = nlohmann::json::array({{{"floors", 40}, {"obstacles", floors}}});
  Launch();  // the menu builds the level once: the pools fill
  Frames(2);
  auto& loader = session->Container().Resolve<Managers::LevelsLoader>();
  auto& builder = session->Container().Resolve<Level::Building::BuildingBuilder>();
  const auto countNodes = [&] {
    std::size_t count = 0;
    for (std::size_t i = 0; i < session->GetScene().RootCount(); ++i)
      count += NodesBelow(*session->GetScene().Root(i));
    return count;
  };
  const std::size_t created = Pool::PoolManager::Instance()->CreatedCount();
  const std::size_t nodes = countNodes();

  loader.LoadLevel();  // clear, build, place: what a won level's next level does
  Frames(2);
  EXPECT_EQ(builder.Floors().size(), 40u);
  EXPECT_EQ(Pool::PoolManager::Instance()->CreatedCount(), created);
  EXPECT_EQ(countNodes(), nodes);
}
