// Golden replays: four recorded runs on small levels of their own (a win with a boost and a
// pick, a capture by an officer, a capture in a searchlight, a crash into an air conditioner),
// played again from their input recordings. The outcome, the analytics events and the robber's
// position on every frame must be what they were when recorded.
//
// Each replay keeps, in tests/e2e/replays/:
//   <name>.level.json   the level set it plays (one level)
//   <name>.input        the input recording (as --record writes it)
//   <name>.golden.json  what the run gave: outcome, analytics, a checksum of the robber's
//                       position per frame, and a hash of the level data
// and game-data.json holds a hash of every other authored file the runs depend on, so that a
// replay that no longer matches says whether its level, the game's data or the game's code
// changed. To record them again after an intended change:
//   RAPPEL_RECORD_REPLAYS=1 build/debug/tests/test_e2e --gtest_filter='GoldenReplay*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "TestLevels.h"
#include "app/bot/BotAttempt.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/services/FileAnalytics.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/states/PickBonusState.h"
#include "game/obstacles/police/Police.h"

namespace fs = std::filesystem;

namespace {

const fs::path kReplays = fs::path(RAPPEL_SOURCE_DIR) / "tests/e2e/replays";
const fs::path kAssets = fs::path(RAPPEL_SOURCE_DIR) / "assets";
constexpr const char* kLevelSet = "levels/replay";

// --- how each replay was made ------------------------------------------------------------

struct ReplayCase {
  const char* name;
  nlohmann::json level;  // one level record on the brick building
  bool bot;              // played by the careful bot, or by the script below
  nlohmann::json script;
};

// Pointer pixels on the default 540 x 960 screen: the menu's start control is the lower
// half; 9 world units of aim per screen height, so x = 270 + worldX * 960 / 9.
nlohmann::json HoldAndSteerTo(float worldX) {
  const float x = 270.0f + worldX * 960.0f / 9.0f;
  return {{"events", {{{"frame", 10}, {"down", {270, 240}}}, {{"frame", 200}, {"move", {x, 240}}}}}};
}

std::vector<ReplayCase> Cases() {
  return {
      {"win-boost-pick",
       {{"floors", 9},
        {"obstacles", {{{"floor", 7}, {"left", "PoliceRight"}}, {{"floor", 3}, {"mid", "Bonus"}}}}},
       true,
       {}},
      {"caught-by-officer",
       {{"floors", 7}, {"obstacles", {{{"floor", 4}, {"left", "PoliceLeft"}}}}},
       false,
       HoldAndSteerTo(-0.5f)},
      {"caught-by-searchlight",
       {{"floors", 7}, {"obstacles", {{{"floor", 3}, {"mid", "Helicopter"}}}}},
       false,
       HoldAndSteerTo(0.0f)},
      {"crash",
       {{"floors", 6}, {"obstacles", {{{"floor", 3}, {"mid", "AirConditioner"}}}}},
       false,
       HoldAndSteerTo(0.0f)},
  };
}

// --- hashing --------------------------------------------------------------------------------

std::uint64_t Fnv64(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

std::string Hex(std::uint64_t value, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// The level data as the game reads it: layout and spacing of the file do not count.
std::string LevelHash(const nlohmann::json& levelSet) { return Hex(Fnv64(levelSet.dump()), 16); }

// Every authored file a replay's run depends on besides its own level: all the JSON of assets/
// but the sounds and the shipped level list and sets, which the replays replace with their own.
std::map<std::string, std::string> GameDataHashes() {
  std::map<std::string, std::string> hashes;
  for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string path = fs::relative(entry.path(), kAssets).generic_string();
    const bool shippedSet = path.rfind("levels/", 0) == 0 && path.find('/', 7) == std::string::npos;
    if (path.rfind("audio/", 0) == 0 || shippedSet || path == "settings/levels.json") continue;
    hashes[path] = Hex(Fnv64(ReadFile(entry.path())), 16);
  }
  return hashes;
}

// --- one run ----------------------------------------------------------------------------------

struct RunTrace {
  std::string checksums;  // 8 hex digits per frame: the robber's world position
  App::Bot::AttemptResult outcome;
  int kicks = 0;  // officers kicked away (each starts a boost)
  int picks = 0;  // loot picked
  nlohmann::json analytics = nlohmann::json::array();
};

std::uint32_t PositionChecksum(const glm::vec3& p) {
  std::uint32_t hash = 2166136261u;
  for (float value : {p.x, p.y, p.z}) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xFFu)) * 16777619u;
  }
  return hash;
}

// Runs a session to the end of its replay, or (recording) to a little past its outcome.
bool RunReplay(App::Options options, const nlohmann::json& levelSet, RunTrace& trace, std::string& error) {
  const fs::path saveDir = options.saveDir;
  fs::remove_all(saveDir);
  options.headless = true;
  options.seed = 1;
  const auto prepare = [&](Engine::Assets::AssetDatabase& database) {
    database.SetJson(kLevelSet, levelSet);
    database.SetJson("settings/levels", {{"skipSets", 0}, {"sets", {kLevelSet}}});
  };
  int status = 0;
  std::unique_ptr<App::Session> session = App::Session::Open(options, status, error, prepare);
  if (!session) return false;
  auto& character = session->Container().Resolve<Gameplay::Character::CharacterController>();
  App::Bot::AttemptWatch watch(*session, 600.0f, 600.0f);
  const auto kick = Gameplay::Obstacles::Police::OnPunched.Subscribe([&](glm::vec3) { ++trace.kicks; });
  const auto pick = Gameplay::Character::FSM::PickBonusState::OnLootPicked.Subscribe(
      [&](const Engine::Assets::Prefab*, glm::vec3) { ++trace.picks; });
  bool decided = false;
  int afterOutcome = 0;
  const bool recording = !options.record.empty();
  while (session->Step()) {
    trace.checksums += Hex(PositionChecksum(character.Position()), 8);
    if (!decided && watch.Update()) {
      decided = true;
      trace.outcome = watch.Result();
    }
    // A second past the outcome: the result panel and the analytics report are in.
    if (recording && decided && ++afterOutcome > 60) break;
  }
  Gameplay::Obstacles::Police::OnPunched.Unsubscribe(kick);
  Gameplay::Character::FSM::PickBonusState::OnLootPicked.Unsubscribe(pick);
  if (session->Finish(error) != 0) return false;
  session.reset();
  std::ifstream analytics(saveDir / Engine::Services::FileAnalytics::kFileName);
  for (std::string line; std::getline(analytics, line);) {
    nlohmann::json event = nlohmann::json::parse(line);
    event.erase("time");  // the wall clock of the run
    trace.analytics.push_back(event);
  }
  fs::remove_all(saveDir);
  return true;
}

nlohmann::json OutcomeJson(const RunTrace& trace) {
  const App::Bot::AttemptResult& outcome = trace.outcome;
  nlohmann::json json = {{"won", outcome.won}, {"kicks", trace.kicks}, {"picks", trace.picks}};
  if (!outcome.won) {
    json["stoppedBy"] = outcome.stoppedBy;
    json["floor"] = outcome.floor;
  }
  return json;
}

// The first frame whose checksum differs, or -1.
long FirstDifference(const std::string& expected, const std::string& actual) {
  const std::size_t frames = std::max(expected.size(), actual.size()) / 8;
  for (std::size_t f = 0; f < frames; ++f)
    if (expected.compare(f * 8, 8, actual, f * 8, 8) != 0) return static_cast<long>(f) + 1;
  return -1;
}

// The data files that differ from the recording's, the first few by name.
std::string ChangedData(const nlohmann::json& recorded) {
  const std::map<std::string, std::string> now = GameDataHashes();
  std::vector<std::string> changed;
  for (const auto& [path, hash] : now)
    if (!recorded.contains(path) || recorded[path] != hash) changed.push_back(path);
  for (const auto& [path, hash] : recorded.items())
    if (!now.count(path)) changed.push_back(path + " (gone)");
  constexpr std::size_t kNamed = 6;
  std::string text;
  for (std::size_t i = 0; i < changed.size() && i < kNamed; ++i) text += (i ? ", " : "") + changed[i];
  if (changed.size() > kNamed) text += " and " + std::to_string(changed.size() - kNamed) + " more";
  return text;
}

struct GoldenReplay : testing::TestWithParam<ReplayCase> {
  fs::path saveDir = fs::temp_directory_path() / ("rappel-replay-" + std::to_string(::getpid()));
  void SetUp() override { Engine::Log::SetInfoEnabled(false); }

  void Record(const ReplayCase& replay);
};

void GoldenReplay::Record(const ReplayCase& replay) {
  fs::create_directories(kReplays);
  const nlohmann::json levelSet = {{"building", "levels/buildings/brick"}, {"levels", {replay.level}}};
  WriteFile(kReplays / (std::string(replay.name) + ".level.json"), levelSet.dump(2) + "\n");
  App::Options options;
  options.saveDir = saveDir.string();
  options.record = (kReplays / (std::string(replay.name) + ".input")).string();
  const fs::path script = fs::temp_directory_path() / ("rappel-replay-script-" + std::to_string(::getpid()));
  if (replay.bot) {
    options.bot = true;
  } else {
    WriteFile(script, replay.script.dump());
    options.script = script.string();
  }
  RunTrace trace;
  std::string error;
  ASSERT_TRUE(RunReplay(options, levelSet, trace, error)) << error;
  fs::remove(script);
  const nlohmann::json golden = {{"levelHash", LevelHash(levelSet)},
                                 {"outcome", OutcomeJson(trace)},
                                 {"analytics", trace.analytics},
                                 {"frames", trace.checksums.size() / 8},
                                 {"robberChecksums", trace.checksums}};
  WriteFile(kReplays / (std::string(replay.name) + ".golden.json"), golden.dump(1) + "\n");
  nlohmann::json data(GameDataHashes());
  WriteFile(kReplays / "game-data.json", data.dump(1) + "\n");
  std::printf("recorded %s: %s, %zu frames\n", replay.name, OutcomeJson(trace).dump().c_str(),
              trace.checksums.size() / 8);
}

}  // namespace

TEST_P(GoldenReplay, PlaysAgainFrameForFrame) {
  const ReplayCase& replay = GetParam();
  if (std::getenv("RAPPEL_RECORD_REPLAYS")) {
    Record(replay);
    return;
  }
  const std::string name = replay.name;
  const fs::path levelFile = kReplays / (name + ".level.json");
  const fs::path goldenFile = kReplays / (name + ".golden.json");
  ASSERT_TRUE(fs::exists(levelFile) && fs::exists(goldenFile))
      << "replay " << name << " is missing its files";
  const nlohmann::json levelSet = nlohmann::json::parse(ReadFile(levelFile));
  const nlohmann::json golden = nlohmann::json::parse(ReadFile(goldenFile));
  const std::string reRecord = "; if that is intended, record it again with RAPPEL_RECORD_REPLAYS=1";
  ASSERT_EQ(LevelHash(levelSet), golden["levelHash"].get<std::string>())
      << "replay " << name << ": " << levelFile.filename().string()
      << " changed since the replay was recorded, so its input no longer fits the level" << reRecord;

  App::Options options;
  options.saveDir = saveDir.string();
  options.replay = (kReplays / (name + ".input")).string();
  RunTrace trace;
  std::string error;
  ASSERT_TRUE(RunReplay(options, levelSet, trace, error)) << error;

  const std::string expected = golden["robberChecksums"].get<std::string>();
  const long difference = FirstDifference(expected, trace.checksums);
  const bool same =
      difference < 0 && OutcomeJson(trace) == golden["outcome"] && trace.analytics == golden["analytics"];
  if (same) return;
  const std::string changed = ChangedData(nlohmann::json::parse(ReadFile(kReplays / "game-data.json")));
  const std::string why = changed.empty()
                              ? "the game data is as recorded, so the game's code now plays this input "
                                "differently (or does not play it the same way twice)"
                              : "the game data changed since it was recorded: " + changed;
  EXPECT_EQ(difference, -1) << "replay " << name << ": the robber's position first differs at frame "
                            << difference << " of " << expected.size() / 8 << "; " << why << reRecord;
  EXPECT_EQ(OutcomeJson(trace), golden["outcome"]) << "replay " << name << ": " << why << reRecord;
  EXPECT_EQ(trace.analytics, golden["analytics"]) << "replay " << name << ": " << why << reRecord;
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenReplay, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ReplayCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });
