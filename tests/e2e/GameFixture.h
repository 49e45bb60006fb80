#pragma once
// A headless session of the real game scene with a level list of the test's own, stepped by
// hand and played through the same input a player gives (press, drag, release).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/flow/GameStatesManager.h"
#include "game/foundation/DataSaver.h"
#include "game/level/LevelsManager.h"

namespace E2e {

namespace fs = std::filesystem;

struct GameFixture : testing::Test {
  fs::path saveDir =
      fs::temp_directory_path() / ("rappel-e2e-" + std::to_string(::getpid()) + "-" +
                                   testing::UnitTest::GetInstance()->current_test_info()->name());
  // The levels of the test's one set, in the level format of docs/levels.md.
  nlohmann::json levels = nlohmann::json::array();
  std::string lang;  // --lang of the next Launch (empty: none)
  std::unique_ptr<App::Session> session;

  void SetUp() override { fs::remove_all(saveDir); }
  void TearDown() override {
    session.reset();
    fs::remove_all(saveDir);
  }

  // Starts the game on the test's levels (the saved level picks one, as for a player), on a
  // screen of `screen` pixels.
  void Launch(glm::ivec2 screen = {540, 960}) {
    session.reset();
    Engine::Input::Reset();
    App::Options options;
    options.headless = true;
    options.windowWidth = screen.x;
    options.windowHeight = screen.y;
    options.saveDir = saveDir.string();
    options.lang = lang;
    int status = 0;
    std::string error;
    const nlohmann::json set = {{"building", "levels/buildings/brick"}, {"levels", levels}};
    session = App::Session::Open(options, status, error, [&](Engine::Assets::AssetDatabase& database) {
      database.SetJson("levels/e2e", set);
      database.SetJson("settings/levels", {{"skipSets", 0}, {"sets", {"levels/e2e"}}});
    });
    ASSERT_TRUE(session) << error;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) session->Step();
  }
  // Steps until `done` holds; false when it did not within `limit` frames.
  bool FramesUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      session->Step();
    }
    return done();
  }

  Engine::Node* Find(const std::string& path) const { return session->GetScene().Find(path); }
  States::State Top() const { return Managers::GameStatesManager::Instance()->TopState()->Name(); }
  std::string Label(const std::string& path) const {
    Engine::Node* node = Find(path);
    return node ? node->Get<Engine::Text>()->text : "(hidden: " + path + ")";
  }

  // Pointer events in pixels of the picture from the bottom-left (headless: 540 x 960).
  static void Press(glm::vec2 at) { Engine::Input::Queue({Engine::InputEvent::Type::PointerDown, at}); }
  static void Drag(glm::vec2 to) { Engine::Input::Queue({Engine::InputEvent::Type::PointerMove, to}); }
  static void Release(glm::vec2 at) { Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, at}); }
  // A tap on a control: pressed and released in consecutive frames.
  void Tap(glm::vec2 at) {
    Press(at);
    Frames(1);
    Release(at);
    Frames(1);
  }
  // The menu's "HOLD TO PLAY" area: a press there starts the run and keeps descending.
  static constexpr glm::vec2 kHoldPoint{270.0f, 200.0f};

  // The saved level number, as the next launch reads it (1 when nothing is saved).
  static int SavedLevel() { return Others::DataSaver::GetIntProperty(Level::LevelsManager::LevelKey, 1); }
  // The analytics events written so far (one JSON object a line).
  std::vector<nlohmann::json> AnalyticsEvents() const {
    std::vector<nlohmann::json> events;
    std::ifstream in(saveDir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    return events;
  }
};

}  // namespace E2e
