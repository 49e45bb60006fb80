// The designer's loop: with --watch, an edit to the level list, the open level's set, a floor
// layout it uses or its building file rebuilds the level in place; a broken edit is shown on screen with its
// file, JSON path and message while the level as it was stays in play; an edit during an
// attempt waits for the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/LevelWatcher.h"
#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/flow/AState.h"
#include "game/flow/GameStatesManager.h"
#include "game/level/building/BuildingBuilder.h"

namespace fs = std::filesystem;

namespace {

struct LevelWatcherTest : testing::Test {
  const fs::path root = fs::temp_directory_path() / ("rappel-watch-" + std::to_string(::getpid()));
  const fs::path assets = root / "assets";
  std::unique_ptr<App::Session> session;

  void SetUp() override {
    Engine::Log::SetInfoEnabled(false);
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(fs::path(RAPPEL_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    // A set of two levels of our own, in place of the shipped list.
    WriteJson("levels/watched",
              {{"building", "levels/buildings/brick"},
               {"levels",
                {{{"floors", 5}, {"obstacles", {{{"floor", 3}, {"info", "levels/floors/watched"}}}}},
                 {{"floors", 6}}}}});
    WriteJson("levels/floors/watched", {{"mid", "Bonus"}});
    WriteJson("settings/levels", {{"skipSets", 0}, {"sets", {"levels/watched"}}});
  }
  void TearDown() override {
    session.reset();
    fs::remove_all(root);
  }

  void WriteJson(const std::string& path, const nlohmann::json& json) { WriteText(path, json.dump(2)); }
  void WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(assets / (path + ".json"), std::ios::binary | std::ios::trunc);
    file << text;
  }

  void Open() {
    App::Options options;
    options.headless = true;
    options.watch = true;
    options.assetsDir = assets.string();
    options.saveDir = (root / "save").string();
    int status = 0;
    std::string error;
    session = App::Session::Open(options, status, error);
    ASSERT_TRUE(session) << error;
    Steps(5);
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) session->Step();
  }
  // Enough frames for the watcher to look at the files at least once.
  void Look() { Steps(App::LevelWatcher::kFramesPerLook + 1); }

  App::LevelWatcher& Watcher() { return *session->GetWatcher(); }
  std::size_t Floors() {
    return session->Container().Resolve<Level::Building::BuildingBuilder>().Floors().size();
  }
  // Placed objects under "Additions" that are switched on, by node name.
  int Placed(const std::string& name) {
    const Engine::Node* additions = session->GetScene().Find("Additions");
    int count = 0;
    for (std::size_t i = 0; i < additions->ChildCount(); ++i)
      count += additions->Child(i)->ActiveInHierarchy() && additions->Child(i)->Name() == name;
    return count;
  }
  std::string OnScreen() {
    const Engine::Node* text = session->GetScene().Find("UI/WatchProblem/Text");
    return text ? text->Get<Engine::Text>()->text : "";
  }
};

}  // namespace

TEST_F(LevelWatcherTest, AnEditToTheOpenLevelRebuildsItAtTheMenu) {
  Open();
  ASSERT_EQ(Floors(), 5u);
  EXPECT_EQ(Watcher().WatchedPaths(),
            (std::vector<std::string>{"settings/levels", "levels/watched", "levels/buildings/brick",
                                      "levels/floors/watched"}));
  EXPECT_EQ(Placed("Bonus"), 1);

  WriteJson(
      "levels/watched",
      {{"building", "levels/buildings/brick"},
       {"levels",
        {{{"floors", 8},
          {"obstacles",
           {{{"floor", 3}, {"info", "levels/floors/watched"}}, {{"floor", 6}, {"right", "AirConditioner"}}}}},
         {{"floors", 6}}}}});
  Look();
  EXPECT_EQ(Floors(), 8u);
  EXPECT_EQ(Placed("AirConditioner"), 1);
  EXPECT_EQ(Watcher().Reloads(), 1);
  EXPECT_TRUE(Watcher().Problem().empty());

  // A shared floor layout the level uses is watched too.
  WriteJson("levels/floors/watched", {{"left", "Bonus"}, {"right", "Bonus"}});
  Look();
  EXPECT_EQ(Placed("Bonus"), 2);
  EXPECT_EQ(Watcher().Reloads(), 2);

  // Nothing changed on disk: nothing is rebuilt.
  Look();
  Look();
  EXPECT_EQ(Watcher().Reloads(), 2);
}

TEST_F(LevelWatcherTest, ABrokenEditIsShownAndTheLevelAsItWasStaysInPlay) {
  Open();
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> shown;  // fragments of the message
  };
  const Case cases[] = {
      {"not JSON", "{ \"levels\": [ { \"floors\": 5 ", {"levels/watched.json", "not valid JSON"}},
      {"a floor outside the building",
       nlohmann::json{{"building", "levels/buildings/brick"},
                      {"levels", {{{"floors", 4}, {"obstacles", {{{"floor", 9}, {"mid", "Bonus"}}}}}}}}
           .dump(),
       {"levels/watched.json", "/levels/0/obstacles/0/floor"}},
      {"an unknown window type",
       nlohmann::json{{"building", "levels/buildings/brick"},
                      {"levels", {{{"floors", 4}, {"obstacles", {{{"floor", 2}, {"mid", "Piano"}}}}}}}}
           .dump(),
       {"levels/watched.json", "/levels/0/obstacles/0/mid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText("levels/watched", c.text);
    Look();
    for (const std::string& fragment : c.shown) {
      EXPECT_NE(Watcher().Problem().find(fragment), std::string::npos) << Watcher().Problem();
      // Wrapped for the screen, the message keeps its words.
      std::string onScreen = OnScreen();
      std::replace(onScreen.begin(), onScreen.end(), '\n', ' ');
      EXPECT_NE(onScreen.find(fragment), std::string::npos) << onScreen;
    }
    EXPECT_EQ(Floors(), 5u);
    EXPECT_EQ(Placed("Bonus"), 1);
    EXPECT_EQ(Watcher().Reloads(), 0);
  }

  // Fixed: the message goes and the edit is played.
  WriteJson("levels/watched", {{"building", "levels/buildings/brick"}, {"levels", {{{"floors", 7}}}}});
  Look();
  EXPECT_TRUE(Watcher().Problem().empty());
  EXPECT_EQ(session->GetScene().Find("UI/WatchProblem"), nullptr);  // hidden
  EXPECT_EQ(Floors(), 7u);
  EXPECT_EQ(Placed("Bonus"), 0);
}

TEST_F(LevelWatcherTest, AnEditToTheLevelListPlaysTheLevelItNowNames) {
  Open();
  ASSERT_EQ(Floors(), 5u);
  // A new set put first: level 1 is now its first level.
  WriteJson("levels/first", {{"building", "levels/buildings/glass"}, {"levels", {{{"floors", 7}}}}});
  WriteJson("settings/levels", {{"skipSets", 0}, {"sets", {"levels/first", "levels/watched"}}});
  Look();
  EXPECT_TRUE(Watcher().Problem().empty()) << Watcher().Problem();
  EXPECT_EQ(Floors(), 7u);
  EXPECT_EQ(Watcher().Reloads(), 1);
  EXPECT_EQ(Watcher().WatchedPaths().at(1), "levels/first");  // the open level's set now

  // A broken list is shown, file and place; the level as it was stays.
  WriteJson("settings/levels", {{"skipSets", 3}, {"sets", {"levels/first", "levels/watched"}}});
  Look();
  EXPECT_NE(Watcher().Problem().find("settings/levels.json"), std::string::npos) << Watcher().Problem();
  EXPECT_NE(Watcher().Problem().find("/skipSets"), std::string::npos) << Watcher().Problem();
  EXPECT_EQ(Floors(), 7u);
  EXPECT_EQ(Watcher().Reloads(), 1);

  // Fixed back to the one set: level 1 is the watched set's again.
  WriteJson("settings/levels", {{"skipSets", 0}, {"sets", {"levels/watched"}}});
  Look();
  EXPECT_TRUE(Watcher().Problem().empty()) << Watcher().Problem();
  EXPECT_EQ(Floors(), 5u);
  EXPECT_EQ(Watcher().Reloads(), 2);
}

TEST_F(LevelWatcherTest, AnEditDuringAnAttemptWaitsForTheMenu) {
  Open();
  // A press on the menu's start control begins the attempt.
  Engine::Input::Queue(Engine::InputEvent::Pointer(Engine::InputEvent::Type::PointerDown, {270, 240}));
  Steps(2);
  ASSERT_EQ(Managers::GameStatesManager::Instance()->TopState()->Name(), States::State::Game);
  WriteJson("levels/watched", {{"building", "levels/buildings/brick"}, {"levels", {{{"floors", 9}}}}});
  Look();
  EXPECT_TRUE(Watcher().ReloadPending());
  EXPECT_EQ(Floors(), 5u);  // the building being descended stays as it is
  Managers::GameStatesManager::Instance()->ToMenu();
  Steps(1);
  EXPECT_FALSE(Watcher().ReloadPending());
  EXPECT_EQ(Floors(), 9u);
}
