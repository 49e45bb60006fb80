// Hostile input through the real executable: a copy of the shipped assets with one file
// broken per case (or a broken script or recording), run headless for a few frames. Every
// case must end with exit status 2 and a message naming the file and the JSON path: never a
// crash, a sanitizer report or a hang. The cases run as parallel processes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// Runs the real executable once per row of a table, each time on a private, deliberately broken
// copy of the assets, and checks how it ends. A row from Cases() pairs a function that does the
// damage with extra arguments and two pieces of expected text. The test damages a copy, starts its
// child and goes on to the next row; only when all are started does it wait for them in the same
// order. A child's error output goes to a file in its case's folder, and that text is searched
// afterwards. The "@" in arguments and messages is replaced by the same folder, so the two agree.
const fs::path kShippedAssets = fs::path(RAPPEL_SOURCE_DIR) / "assets";

// Reads in binary so that bytes reach the caller unchanged. A file that cannot be opened gives an
// empty string: Edit then fails in the JSON parser, and the final checks find none of the text
// they look for.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file, so a child started afterwards reads the whole content. An existing file is overwritten
// from the start, not appended to.
void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// What each case does to its copy of the assets; `root` is the copy, `work` a folder of its own.
using Breakage = std::function<void(const fs::path& root, const fs::path& work)>;

// The file replaced by `bytes`.
Breakage Replace(std::string file, std::string bytes) {
  // Captures by value: the parameters are gone by the time the test calls the returned function.
  return [=](const fs::path& root, const fs::path&) { WriteAll(root / file, bytes); };
}

// The value at `pointer` in a shipped file set to `value`; then, in the written text, `from`
// replaced by `to` (for what JSON values cannot carry, such as 1e400).
Breakage Edit(std::string file, std::string pointer, nlohmann::json value, std::string from = {},
              std::string to = {}) {
  return [=](const fs::path& root, const fs::path&) {
    nlohmann::json json = nlohmann::json::parse(ReadAll(root / file));
    // Indexing by pointer creates a member that is missing, which is how the unknown-key cases
    // work: "/lightTapticDelai" is added beside the fields already there, while "/nodes/0/name"
    // overwrites a value.
    json[nlohmann::json::json_pointer(pointer)] = value;
    // Writing the document out again changes its line breaks and may reorder its keys, so
    // positions in the shipped file no longer hold. The cases that go through here and expect a
    // syntax error therefore stop their message at "at line ".
    std::string text = json.dump(1);
    if (!from.empty()) {
      // Only the first match is replaced, so `from` must not occur earlier in the file. The cases
      // plant an unusual number as a marker: 12345.678 is set as the value, appears in the text as
      // 12345.678, and becomes 1e400 there.
      const std::size_t at = text.find(from);
      // A missing marker is recorded as a failure and leaves only this function, before the file
      // is written; the test itself carries on with the case.
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    WriteAll(root / file, text);
  };
}

// A small scene of the case's own, opened instead of the showcase.
constexpr const char* kCaseScene = "scenes/case";
// The case must also pass "--scene" with kCaseScene, or the showcase is opened and this file is
// not. `more` does further damage after the scene is written; left out, it is an empty function
// and is skipped.
Breakage CaseScene(std::string text, Breakage more = nullptr) {
  return [=](const fs::path& root, const fs::path& work) {
    WriteAll(root / "scenes/case.json", text);
    if (more) more(root, work);
  };
}

// One row of the table, filled in by position, so the order of the fields matters. `message` and
// `reason` are looked for separately, and "@" is replaced in `message` but not in `reason`.
struct Case {
  const char* name;
  Breakage breakage;
  // Beside --headless --frames 5 --assets --save-dir (and --scene scenes/showcase unless
  // given); "@" is replaced by the case's folder.
  std::vector<std::string> arguments;
  std::string message;  // the start of the message after "rappel: ": "<file>: <JSON path>: "
  std::string reason;   // a fragment of what follows
};

std::vector<Case> Cases() {
  // The brackets balance, so nothing but the depth can be refused: 5000 levels against the 1000
  // that the expected message names.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  std::string nestedNodes;  // 300 levels of nodes: well-formed JSON, too deep a tree
  // Each level opens an object and an array. With the two that the scene puts around them, 300
  // levels make 300 * 2 + 2 = 602 levels of JSON: under the limit of 1000 for JSON, over the 256
  // for nodes, so it is the node limit that must answer.
  for (int i = 0; i < 300; ++i) nestedNodes += R"({"name": "N", "children": [)";
  for (int i = 0; i < 300; ++i) nestedNodes += "]}";
  return {
      {"truncated settings",
       Replace("settings/audio.json", "{\"lightTapticDelay\": 0.1,\n  \"li"),
       {},
       "settings/audio.json: /: not valid JSON at line 2, column 6: ",
       "missing closing quote"},
      {"truncated scene",
       Replace("scenes/showcase.json", "{\"nodes\": [{\"name\": \"Sky\", \"components\": ["),
       {},
       "scenes/showcase.json: /nodes/0/components/0: not valid JSON at line 1, column 43: ",
       "unexpected end of input"},
      {"empty file",
       Replace("audio/mixer.json", ""),
       {},
       "audio/mixer.json: /: not valid JSON at line 1, column 1: ",
       "unexpected end of input"},
      {"wrong type in a scene",
       Edit("scenes/showcase.json", "/nodes/0/name", 42),
       {},
       "scenes/showcase.json: /nodes/0/name: ",
       "expected a string, found the number 42"},
      {"wrong type in a prefab",
       Edit("prefabs/showcase/window.json", "/children/0/position", "low"),
       {},
       "prefabs/showcase/window.json: /children/0/position: ",
       "expected an array of 3 numbers"},
      {"wrong type in an animator",
       Edit("animators/showcase.json", "/states/0/transitions/0/duration", "short"),
       {},
       "animators/showcase.json: /states/0/transitions/0/duration: ",
       "expected a number"},
      {"wrong type in a sound",
       Edit("audio/click.json", "/layers/1/gain", true),
       {},
       "audio/click.json: /layers/1/gain: ",
       "expected a number"},
      {"wrong type in a material",
       Edit("materials/red.json", "/color", "red"),
       {},
       "materials/red.json: /color: ",
       "expected"},
      {"unknown key in settings",
       Edit("settings/audio.json", "/lightTapticDelai", 0.1),
       {},
       "settings/audio.json: /lightTapticDelai: ",
       "unknown field \"lightTapticDelai\", did you mean"},
      {"unknown key in a mixer",
       Edit("audio/mixer.json", "/groups/1/paren", "Master"),
       {},
       "audio/mixer.json: /groups/1/paren: ",
       "unknown"},
      {"number beyond a double in a scene",
       Edit("scenes/showcase.json", "/nodes/1/position/1", 12345.678, "12345.678", "1e400"),
       {},
       "scenes/showcase.json: /nodes/1/position/1: not valid JSON at line ",
       "the number 1e400 is too large"},
      {"number beyond a double in a nested prefab",
       Edit("prefabs/showcase/window.json", "/scale/2", 12345.678, "12345.678", "-1e400"),
       {},
       "prefabs/showcase/window.json: /scale/2: not valid JSON at line ",
       "the number -1e400 is too large"},
      {"number beyond a float",
       Edit("prefabs/showcase/window.json", "/children/0/scale", 1e39),
       {},
       "prefabs/showcase/window.json: /children/0/scale: ",
       "expected a number from -3.4e38 to 3.4e38"},
      {"number beyond a float in a material",
       Edit("materials/red.json", "/color/1", -1e39),
       {},
       "materials/red.json: /color/1: ",
       "3.4e38"},
      {"NaN as a string",
       Edit("scenes/showcase.json", "/nodes/1/position/0", "NaN"),
       {},
       "scenes/showcase.json: /nodes/1/position/0: ",
       "expected a number, found the string \"NaN\""},
      {"NaN as a bare word",
       Replace("settings/audio.json", "{\"lightTapticDelay\": NaN}"),
       {},
       "settings/audio.json: /lightTapticDelay: not valid JSON at line 1, column 22: ",
       "invalid literal"},
      {"deep nesting",
       Replace("prefabs/showcase/window.json", deep),
       {},
       "prefabs/showcase/window.json: /0/0/0/0",
       "nested deeper than 1000 levels"},
      {"deep node tree",
       CaseScene(R"({"nodes": [)" + nestedNodes + "]}"),
       {"--scene", kCaseScene},
       "scenes/case.json: /nodes/0/children/0/children/0/children/0",
       "nodes nested deeper than 256 levels"},
      {"a folder in place of a file",
       CaseScene(R"({"nodes": [{"prefab": "prefabs/showcase/window"}]})",
                 [](const fs::path& root, const fs::path&) {
                   // The file has to go first, since a folder cannot be created under a name that
                   // a file holds.
                   fs::remove(root / "prefabs/showcase/window.json");
                   fs::create_directories(root / "prefabs/showcase/window.json/inside");
                 }),
       {"--scene", kCaseScene},
       "scenes/case.json: /nodes/0/prefab: ",
       "prefabs/showcase/window.json is a folder, not a file"},
      {"a symbolic link that loops",
       CaseScene(
           R"({"nodes": [{"name": "A", "components": [{"type": "MeshRenderer", "material": "materials/loop"}]}]})",
           [](const fs::path& root, const fs::path&) {
             // A relative link target is resolved from the link's own folder, so
             // materials/loop.json points at itself.
             fs::create_symlink("loop.json", root / "materials/loop.json");
           }),
       {"--scene", kCaseScene},
       "scenes/case.json: /nodes/0/components/0/material: ",
       "materials/loop.json is a symbolic link that loops"},
      {"a pipe in place of a file",
       CaseScene(R"({"nodes": [{"prefab": "prefabs/showcase/window"}]})",
                 [](const fs::path& root, const fs::path&) {
                   // mkfifo fails when the name is already taken, so the prefab is removed first.
                   fs::remove(root / "prefabs/showcase/window.json");
                   // Opening a pipe for reading normally blocks until someone opens it for
                   // writing, and nobody does here. A program that just opened it would wait until
                   // the deadline and be reported as hung.
                   ASSERT_EQ(mkfifo((root / "prefabs/showcase/window.json").c_str(), 0600), 0);
                 }),
       {"--scene", kCaseScene},
       "scenes/case.json: /nodes/0/prefab: ",
       "is not a regular file"},
      {"a path that leaves the assets folder",
       CaseScene(R"({"nodes": [{"prefab": "../../etc/passwd"}]})"),
       {"--scene", kCaseScene},
       "scenes/case.json: /nodes/0/prefab: ",
       "must stay inside the assets folder"},
      {"an absolute path",
       CaseScene(
           R"({"nodes": [{"name": "A", "components": [{"type": "AudioSource", "clip": "/etc/passwd"}]}]})"),
       {"--scene", kCaseScene},
       "scenes/case.json: /nodes/0/components/0/clip: ",
       "must be relative to the assets folder"},
      {"non-UTF-8 bytes",
       Replace("scenes/showcase.json", "{\"nodes\": [{\"name\": \"Sky\xff\xfe\"}]}"),
       {},
       "scenes/showcase.json: /nodes/0/name: not valid JSON at line 1, column 25: ",
       "ill-formed UTF-8"},
      {"a duplicate key",
       Replace("settings/audio.json", "{\"lightTapticDelay\": 0.1, \"lightTapticDelay\": 5}"),
       {},
       "settings/audio.json: /lightTapticDelay: not valid JSON: ",
       "appears twice"},
      // The game scene reads the level data at start.
      {"unknown key in a level set",
       Edit("levels/tutorial.json", "/levels/0/flors", 5),
       {"--scene", "scenes/game"},
       "levels/tutorial.json: /levels/0/flors: ",
       "unknown field \"flors\", did you mean \"floors\"?"},
      {"a building of 2147483647 floors",
       Edit("levels/tutorial.json", "/levels/0/floors", 2147483647),
       {"--scene", "scenes/game"},
       "levels/tutorial.json: /levels/0/floors: ",
       "a building has 0 to 500 floors, found 2147483647"},
      {"one window taken twice",
       Edit("levels/tutorial.json", "/levels/0/obstacles",
            nlohmann::json::parse(
                R"([{"floor": 2, "left": "Bonus"}, {"floor": 2, "left": "AirConditioner"}])")),
       {"--scene", "scenes/game"},
       "levels/tutorial.json: /levels/0/obstacles/1: ",
       "the left window taken twice on floor 2"},
      {"wrong type in the level list",
       Edit("settings/levels.json", "/skipSets", "one"),
       {"--scene", "scenes/game"},
       "settings/levels.json: /skipSets: ",
       "expected an integer"},
      {"wrong type in a building style",
       Edit("levels/buildings/brick.json", "/roof", 7),
       {"--scene", "scenes/game"},
       "levels/buildings/brick.json: /roof: ",
       "expected an asset path"},
      {"number beyond a double in a floor layout",
       Edit("levels/floors/air-wall.json", "/left", 12345.678, "12345.678", "1e400"),
       {"--scene", "scenes/game"},
       "levels/floors/air-wall.json: /left: not valid JSON at line ",
       "the number 1e400 is too large"},
      // Every language is checked before the scene loads; the scene's keys against English.
      {"a number for a text in a language",
       Edit("strings/fr.json", "/strings/hud.level", 7),
       {},
       "strings/fr.json: /strings/hud.level: ",
       "expected a text or a non-empty list"},
      {"a text naming a key English lacks",
       Edit("prefabs/ui/settings_menu.json", "/children/2/children/0/children/0/components/1/key",
            "settings.nothing"),
       {"--scene", "scenes/game"},
       "prefabs/ui/settings_menu.json: /children/2/children/0/children/0/components/1/key: ",
       "no text \"settings.nothing\" in strings/en.json"},
      {"a language the game does not have",
       [](const fs::path&, const fs::path&) {},
       {"--lang", "xx"},
       "--lang: no language 'xx' in ",
       "(there are de, en, es, fr, it, pt-BR, ru, tr, x-pseudo)"},
      {"a script with a number beyond a double",
       [](const fs::path&, const fs::path& work) {
         // Column 27 in the expected message is the last character of the number: 1e400 fills
         // columns 23 to 27 of this line.
         WriteAll(work / "script.json", R"({"events": [{"frame": 1e400, "key": "A"}]})");
       },
       {"--script", "@/script.json"},
       "@/script.json: /events/0/frame: not valid JSON at line 1, column 27: ",
       "the number 1e400 is too large"},
      {"a script with a position beyond a float",
       [](const fs::path&, const fs::path& work) {
         // 1e39 fits a double but not a float, whose largest value is about 3.4e38. The text
         // therefore parses, and the expected message gives only the JSON path, without "not valid
         // JSON".
         WriteAll(work / "script.json", R"({"events": [{"frame": 2, "down": [1e39, 5]}]})");
       },
       {"--script", "@/script.json"},
       "@/script.json: /events/0/down: ",
       "expected [x, y] in pixels"},
      {"a truncated script",
       [](const fs::path&, const fs::path& work) { WriteAll(work / "script.json", R"({"events": [{"fra)"); },
       {"--script", "@/script.json"},
       "@/script.json: /events/0: not valid JSON",
       "missing closing quote"},
      {"a font that is not a font",
       [](const fs::path&, const fs::path& work) { WriteAll(work / "plain.ttf", "just some text\n"); },
       {"--font", "@/plain.ttf"},
       "--font @/plain.ttf: ",
       "not a TrueType font"},
      // A replay runs the recorded level: one on another would run to another outcome.
      {"a recording replayed on another level",
       [](const fs::path&, const fs::path& work) {
         // The recording names level 3 and the arguments ask for level 5. The clash is not tied to
         // one line of the file, so the expected message has no line number.
         WriteAll(work / "run.rec", "rappel-input 1\nrun level 3\nrun seed 1\nframe 0.016\n");
       },
       {"--replay", "@/run.rec", "--level", "5", "--scene", "scenes/game"},
       "@/run.rec: recorded on level 3, not on level 5 (--level)",
       "a replay runs the recorded level"},
      // Recordings are lines of text, not JSON: the place is the line.
      {"a recording with a non-finite delta",
       [](const fs::path&, const fs::path& work) {
         WriteAll(work / "run.rec", "rappel-input 1\nframe 0.016\nframe nan\n");
       },
       {"--replay", "@/run.rec"},
       "@/run.rec:3: ",
       "expected \"frame DELTA\""},
  };
}

// A started child. Entry i belongs to case i; `work` is kept to fill in "@" in the expected
// message, and `output` is the file that receives the child's error output.
struct Running {
  pid_t pid;
  fs::path work;
  fs::path output;
};

// Replaces every "@", searching from the beginning again each time, so `work` itself must not
// contain one. With the folder /tmp/t/7, "@/run.rec:3: " becomes "/tmp/t/7/run.rec:3: ".
std::string Substitute(std::string text, const fs::path& work) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, work.string());
  return text;
}

TEST(BadInputTableTest, EveryBrokenFileEndsTheRunWithStatus2AndNamesTheFileAndThePath) {
  std::string pattern = (fs::temp_directory_path() / "rappel-bad-input-XXXXXX").string();
  // mkdtemp replaces the six X's in the string itself and creates the folder, so `pattern` must be
  // writable and is only usable as a path after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path top = pattern;
  const std::vector<Case> cases = Cases();

  std::vector<Running> running;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Case 7 works in the folder "7", with its assets in "7/assets". Scripts, recordings and fonts
    // lie beside the assets, not in them.
    const fs::path work = top / std::to_string(i);
    const fs::path root = work / "assets";
    // The copy below creates the assets folder but not its parent, so the case's folder must exist
    // first.
    fs::create_directories(work);
    fs::copy(kShippedAssets, root, fs::copy_options::recursive);
    // Must be finished before the child starts, which would otherwise read files that are still
    // intact.
    cases[i].breakage(root, work);

    // The showcase unless the case opens a scene of its own: the cases break its files.
    std::vector<std::string> arguments = {
        RAPPEL_EXECUTABLE, "--headless",  "--frames",   "5",
        "--assets",        root.string(), "--save-dir", (work / "save").string()};
    // A case that brings its own "--scene" must not get the default one as well.
    if (std::find(cases[i].arguments.begin(), cases[i].arguments.end(), "--scene") ==
        cases[i].arguments.end()) {
      arguments.push_back("--scene");
      arguments.push_back("scenes/showcase");
    }
    for (const std::string& argument : cases[i].arguments) arguments.push_back(Substitute(argument, work));
    const fs::path output = work / "stderr.txt";
    const pid_t pid = ::Test::SpawnWithErrorsTo(arguments, nullptr, output);
    ASSERT_NE(pid, -1) << cases[i].name;
    // Added for every case in table order; the second loop relies on running[i] being the child of
    // cases[i].
    running.push_back({pid, work, output});
  }

  // A generous bound for a loaded machine: a broken file is found while loading, in well
  // under a second; only a hang comes near it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // One deadline covers all children together. They run side by side, so time spent waiting for an
  // early one also counts for the later ones.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::optional<int> ended = ::Test::WaitUntil(running[i].pid, deadline);
    if (!ended) {
      ADD_FAILURE() << "hung";
      // Without a status there is nothing further to check for this case; the others are still
      // looked at.
      continue;
    }
    const int status = *ended;
    const std::string output = ReadAll(running[i].output);
    // The value is an encoded wait status, and the exit code in it means something only if the
    // child exited by itself. A crash ends the test here, with the signal's number and the child's
    // output.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << "\n"
                                   << output;
    // Status 0 here would mean that the broken input was accepted.
    EXPECT_EQ(WEXITSTATUS(status), 2) << output;
    const std::string expected = "rappel: " + Substitute(cases[i].message, running[i].work);
    EXPECT_NE(output.find(expected), std::string::npos) << "expected \"" << expected << "\" in\n" << output;
    // Looked for apart from the message because text that is not fixed may stand between them,
    // such as the line and column before "the number 1e400 is too large".
    EXPECT_NE(output.find(cases[i].reason), std::string::npos) << output;
    // Names such as AddressSanitizer contain this word, so a report counts as a failure even when
    // the exit status and the message are right.
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
  }
  // Reached after failed EXPECT checks too, but not after a failed ASSERT in this function, which
  // leaves the folders in place.
  fs::remove_all(top);
}

}  // namespace
