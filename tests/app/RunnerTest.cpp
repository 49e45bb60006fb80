// The executable's runner, headless, on the shipped showcase scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Options.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/DataSaver.h"
#include "game/presentation/AudioController.h"

namespace fs = std::filesystem;

namespace {

// Every test works in a folder of its own, named after the process id and the test, so test
// processes running side by side don't see each other's saves. The folder is emptied before the
// test as well, because a run that was killed never reaches TearDown.
struct RunnerTest : testing::Test {
  fs::path root = fs::temp_directory_path() / ("rappel-runner-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // Points the run at the showcase and at a save folder under root. Runs that share this folder
  // act as successive launches of one installation.
  App::Options Headless(long frames) const {
    App::Options options;
    options.headless = true;
    options.frames = frames;
    options.saveDir = (root / "save").string();
    options.scene = "scenes/showcase";
    return options;
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends, and a
  // run started afterwards reads the full text.
  void Write(const fs::path& path, const std::string& text) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // The saved audio switches, read the way the next launch reads them.
  std::optional<Controllers::AudioController::Info> SavedSwitches() const {
    // Call this only after App::Run has returned. The store is a local object handed to DataSaver
    // by pointer, so the pointer is reset to null before the function returns; otherwise DataSaver
    // would keep the address of a destroyed store.
    Engine::KeyValueStore store(root / "save" / "save.json");
    Others::DataSaver::SetStore(&store);
    auto info = Others::DataSaver::Get<Controllers::AudioController::Info>();
    Others::DataSaver::SetStore(nullptr);
    return info;
  }
  // A tap on the sound switch (top right; 540 x 960 headless screen, pixels from the bottom-left).
  std::string TapSoundScript(int frame) const {
    // The press and release fall in consecutive frames: 10 gives down at 10 and up at 11, so the
    // run must last longer than that. The point is the centre of an 84 px switch with a 24 px
    // margin: 540 - 24 - 42 = 474 and 960 - 24 - 42 = 894.
    return "{ \"events\": [ {\"frame\": " + std::to_string(frame) +
           ", \"down\": [474, 894]}, {\"frame\": " + std::to_string(frame + 1) + ", \"up\": [474, 894]} ] }";
  }
};

}  // namespace

TEST_F(RunnerTest, HeadlessShowcaseRunsItsFramesAndExitsCleanly) {
  // The capture starts before the run, so errors logged while the scene loads count as well.
  Engine::LogCapture log;
  EXPECT_EQ(App::Run(Headless(600)), App::kExitOk);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << (log.Entries().empty() ? "" : log.Entries()[0].message);
}

TEST_F(RunnerTest, TheSoundSwitchPersistsAcrossLaunches) {
  Write(root / "tap.json", TapSoundScript(10));
  App::Options first = Headless(30);
  first.script = (root / "tap.json").string();
  ASSERT_EQ(App::Run(first), App::kExitOk);
  auto saved = SavedSwitches();
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->SoundOn);
  // The vibration switch keeps its value, which shows that the tap reached only the sound switch.
  EXPECT_TRUE(saved->TapticOn);

  // The next launch starts from the saved switch; a second tap turns sound back on.
  App::Options second = first;
  // The same script taps once more. Had the saved value been ignored, sound would start on and
  // this tap would turn it off, so ending with sound on proves the save was read.
  ASSERT_EQ(App::Run(second), App::kExitOk);
  saved = SavedSwitches();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->SoundOn);
}

TEST_F(RunnerTest, ARecordedRunReplaysToTheSameEndState) {
  Write(root / "tap.json", TapSoundScript(5));
  App::Options recording = Headless(20);
  recording.script = (root / "tap.json").string();
  recording.record = (root / "run.rec").string();
  ASSERT_EQ(App::Run(recording), App::kExitOk);
  ASSERT_FALSE(SavedSwitches()->SoundOn);

  // Without this the replay would start from the switch the recording left off, and its tap would
  // turn sound on again.
  fs::remove_all(root / "save");
  // No frame limit is set here, so the replay itself has to bring the run to its end.
  App::Options replay = Headless(-1);
  replay.replay = (root / "run.rec").string();
  ASSERT_EQ(App::Run(replay), App::kExitOk);
  ASSERT_TRUE(SavedSwitches());
  EXPECT_FALSE(SavedSwitches()->SoundOn);
}

TEST_F(RunnerTest, BadDataStopsWithStatusTwoAndNamesTheFile) {
  struct Case {
    const char* name;
    const char* sceneText;
    const char* expected;
  };
  // The truncated file is identified by its path, the other two by the place inside the JSON:
  // "/nodes/0/components/0" is the first component of the first node.
  for (const Case& c :
       {Case{"broken-json", "{ \"nodes\": [ ", "scenes/broken-json.json"},
        Case{"unknown-type", R"({ "nodes": [ { "name": "A", "components": [ { "type": "Polise" } ] } ] })",
             "/nodes/0/components/0"},
        Case{"bad-field", R"({ "nodes": [ { "name": "A", "position": "up" } ] })", "/nodes/0/position"}}) {
    SCOPED_TRACE(c.name);
    // All three cases add their scene to the same asset folder. The shipped folders are therefore
    // copied only when absent, as copying over existing files would throw.
    Write(root / "assets" / "scenes" / (std::string(c.name) + ".json"), c.sceneText);
    // The rest of the shipped data, so only the scene is wrong.
    for (const char* folder : {"settings", "audio", "materials", "animators", "prefabs", "levels"})
      if (!fs::exists(root / "assets" / folder))
        fs::copy(fs::path(RAPPEL_SOURCE_DIR) / "assets" / folder, root / "assets" / folder,
                 fs::copy_options::recursive);
    App::Options options = Headless(5);
    options.assetsDir = (root / "assets").string();
    options.scene = std::string("scenes/") + c.name;
    testing::internal::CaptureStderr();
    // A wrong status must not leave the test here, because the capture has to be ended before the
    // next case starts another one.
    EXPECT_EQ(App::Run(options), App::kExitBadData);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find(c.expected), std::string::npos) << printed;
  }
}

TEST_F(RunnerTest, UnreadableScriptsAndMissingFoldersAreBadData) {
  // The press has one coordinate instead of two, so the JSON parses but the event is invalid.
  Write(root / "bad.json", "{ \"events\": [ {\"frame\": 1, \"down\": [1]} ] }");
  App::Options options = Headless(5);
  options.script = (root / "bad.json").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(App::Run(options), App::kExitBadData);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.json"), std::string::npos);

  App::Options missing = Headless(5);
  missing.assetsDir = (root / "nowhere").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(App::Run(missing), App::kExitBadData);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nowhere"), std::string::npos);
}

// The desktop keys the README lists: Space holds to play, an arrow steers, and the first
// level is won to the car without touching the mouse.
TEST_F(RunnerTest, TheGameIsWonWithTheKeysAlone) {
  // Space is held from frame 30 to 1000 and Left for ten frames from 300, which moves the robber
  // aside on the way down.
  Write(root / "keys.json", R"({ "events": [
    {"frame": 30, "keyDown": "Space"}, {"frame": 300, "keyDown": "Left"}, {"frame": 310, "keyUp": "Left"},
    {"frame": 1000, "keyUp": "Space"} ] })");
  // Leaves 100 frames after Space is released at 1000.
  App::Options options = Headless(1100);
  options.scene.clear();  // the game
  options.script = (root / "keys.json").string();
  ASSERT_EQ(App::Run(options), App::kExitOk);
  std::ifstream analytics(root / "save" / "analytics.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(analytics, line));
  // The file holds one JSON object a line, and only the first is read: a lost attempt before the
  // win would put another event there and fail the test.
  EXPECT_EQ(nlohmann::json::parse(line)["event"], "level_completed");
}
