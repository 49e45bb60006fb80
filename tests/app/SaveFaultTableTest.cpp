// Hostile save folders through the real executable: a link, a pipe, a folder or a huge file
// where the game keeps its files, an unreadable saved level, an environment that names no
// usable folder, and runs that are not the player's (the bot, --level). The careful bot plays
// the first level to a win in every case, so the game tries to save and to report. Whatever
// the folder holds, the player's progress survives, nothing outside the folder is written,
// the run never hangs and the log says what happened. The cases run as parallel processes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The save file the store writes for the level alone ("LevelKey" -> hex of the number).
std::string SaveWithLevel(const std::string& hex) { return "{\"LevelKey\":\"" + hex + "\"}"; }
const std::string kLevel12 = SaveWithLevel("3132");
const std::string kLevel41 = SaveWithLevel("3431");

// The files in `folder` whose names start with `prefix`.
std::vector<fs::path> Starting(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

// Frames enough for the careful bot to win the first level, headless.
constexpr const char* kFramesToWin = "1200";

struct Case {
  const char* name;
  // Prepares the case's folder `work`; the save folder is work/save unless the case passes
  // no --save-dir.
  std::function<void(const fs::path& work)> prepare;
  std::vector<std::string> arguments;    // beside --headless --bot --frames; "@" is `work`
  std::vector<std::string> environment;  // NAME=value over the test's own; "NAME=" removes it
  std::function<void(const fs::path& work, const std::string& log)> check;
};

std::vector<Case> Cases() {
  return {
      {"a lock file linked to a file outside the folder",
       [](const fs::path& work) {
         WriteAll(work / "outside.txt", "keep me");
         WriteAll(work / "save/save.json", kLevel41);
         fs::create_symlink(work / "outside.txt", work / "save/save.json.lock");
       },
       {"--save-dir", "@/save"},
       {},
       [](const fs::path& work, const std::string& log) {
         EXPECT_EQ(ReadAll(work / "outside.txt"), "keep me");
         // Without its lock the copy plays on without saving, as a second copy does.
         EXPECT_EQ(ReadAll(work / "save/save.json"), kLevel41);
         EXPECT_NE(log.find("symbolic link"), std::string::npos) << log;
         EXPECT_NE(log.find("runs without saving"), std::string::npos) << log;
       }},
      {"a folder in place of the lock file",
       [](const fs::path& work) {
         WriteAll(work / "save/save.json", kLevel41);
         fs::create_directories(work / "save/save.json.lock");
       },
       {"--save-dir", "@/save"},
       {},
       [](const fs::path& work, const std::string& log) {
         EXPECT_EQ(ReadAll(work / "save/save.json"), kLevel41);
         EXPECT_NE(log.find("runs without saving"), std::string::npos) << log;
       }},
      {"the analytics file linked to a file outside the folder",
       [](const fs::path& work) {
         WriteAll(work / "outside.txt", "keep me");
         fs::create_directories(work / "save");
         fs::create_symlink(work / "outside.txt", work / "save/analytics.jsonl");
       },
       {"--save-dir", "@/save"},
       {},
       [](const fs::path& work, const std::string& log) {
         EXPECT_EQ(ReadAll(work / "outside.txt"), "keep me");
         EXPECT_NE(ReadAll(work / "save/save.json").find("\"LevelKey\":\"32\""), std::string::npos)
             << "the win is saved";
         EXPECT_NE(log.find("Analytics: cannot append"), std::string::npos) << log;
       }},
      {"a pipe in place of the analytics file",
       [](const fs::path& work) {
         fs::create_directories(work / "save");
         ASSERT_EQ(::mkfifo((work / "save/analytics.jsonl").c_str(), 0644), 0);
       },
       {"--save-dir", "@/save"},
       {},
       [](const fs::path& work, const std::string& log) {
         EXPECT_NE(ReadAll(work / "save/save.json").find("\"LevelKey\":\"32\""), std::string::npos)
             << "the win is saved";
         EXPECT_NE(log.find("not a regular file"), std::string::npos) << log;
       }},
      {"a save file of a gigabyte (sparse)",
       [](const fs::path& work) {
         WriteAll(work / "save/save.json", "");
         fs::resize_file(work / "save/save.json", std::uintmax_t{1} << 30);
       },
       {"--save-dir", "@/save"},
       {},
       [](const fs::path& work, const std::string& log) {
         const std::vector<fs::path> aside = Starting(work / "save", "save.json.unreadable-");
         ASSERT_EQ(aside.size(), 1u) << log;
         EXPECT_EQ(fs::file_size(aside[0]), std::uintmax_t{1} << 30);
         EXPECT_NE(log.find("more than a save ever does"), std::string::npos) << log;
       }},
  };
}

// Saved levels that cannot be used: each is logged and the file kept before the win
// overwrites it.
std::vector<Case> UnreadableLevelCases() {
  struct Stored {
    const char* name;
    const char* hex;
  };
  const Stored stored[] = {
      {"a saved level that is not hex", "3G"},
      {"a saved level of odd length", "313"},
      {"a saved level of 2^63", "39323233333732303336383534373735383038"},
      {"a saved level of -1", "2D31"},
  };
  std::vector<Case> cases;
  for (const Stored& s : stored) {
    const std::string save = SaveWithLevel(s.hex);
    const std::string kept = "\"LevelKey\":\"" + std::string(s.hex) + "\"";
    cases.push_back({s.name,
                     [save](const fs::path& work) { WriteAll(work / "save/save.json", save); },
                     {"--save-dir", "@/save"},
                     {},
                     [kept](const fs::path& work, const std::string& log) {
                       const std::vector<fs::path> aside = Starting(work / "save", "save.json.unreadable-");
                       ASSERT_EQ(aside.size(), 1u) << log;
                       EXPECT_NE(ReadAll(aside[0]).find(kept), std::string::npos) << ReadAll(aside[0]);
                       EXPECT_NE(log.find("LevelKey"), std::string::npos) << log;
                     }});
  }
  return cases;
}

// Runs that choose their own save folder: HOME is the case's folder and the player's save
// there holds level 12.
std::vector<Case> FolderCases() {
  const auto playerAt12 = [](const fs::path& work) {
    WriteAll(work / "home/.local/share/Rappel/Rappel/save.json", kLevel12);
  };
  const auto designerSave = [](const fs::path& work) {
    return work / "home/.local/share/Rappel/Rappel/designer/save.json";
  };
  return {
      {"the bot without --save-dir",
       playerAt12,
       {},
       {"HOME=@/home", "XDG_DATA_HOME="},
       [=](const fs::path& work, const std::string& log) {
         EXPECT_EQ(ReadAll(work / "home/.local/share/Rappel/Rappel/save.json"), kLevel12);
         EXPECT_NE(ReadAll(designerSave(work)).find("\"LevelKey\":\"32\""), std::string::npos) << log;
       }},
      {"the bot at a chosen level without --save-dir",
       playerAt12,
       {"--level", "1"},
       {"HOME=@/home", "XDG_DATA_HOME="},
       [=](const fs::path& work, const std::string& log) {
         EXPECT_EQ(ReadAll(work / "home/.local/share/Rappel/Rappel/save.json"), kLevel12);
         EXPECT_TRUE(fs::exists(designerSave(work))) << log;
       }},
      {"XDG_DATA_HOME naming a file",
       [=](const fs::path& work) {
         playerAt12(work);
         WriteAll(work / "a-file", "");
       },
       {},
       {"HOME=@/home", "XDG_DATA_HOME=@/a-file"},
       [=](const fs::path& work, const std::string& log) {
         // The normal per-user folder, not one beside it.
         EXPECT_EQ(ReadAll(work / "home/.local/share/Rappel/Rappel/save.json"), kLevel12);
         EXPECT_TRUE(fs::exists(designerSave(work))) << log;
         EXPECT_FALSE(fs::exists(work / "home/.local/share/Rappel/save.json"));
         EXPECT_NE(log.find("XDG_DATA_HOME (" + (work / "a-file").string() + ") is not a folder"),
                   std::string::npos)
             << log;
         EXPECT_NE(log.find("saves go to " + (work / "home/.local/share/Rappel/Rappel").string()),
                   std::string::npos)
             << log;
       }},
  };
}

std::string Substitute(std::string text, const fs::path& work) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, work.string());
  return text;
}

// The test's environment with the case's changes.
std::vector<std::string> Environment(const Case& c, const fs::path& work) {
  std::vector<std::string> result;
  for (char** e = environ; *e; ++e) result.emplace_back(*e);
  for (const std::string& change : c.environment) {
    const std::string name = change.substr(0, change.find('=') + 1);
    std::erase_if(result, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    if (change.size() > name.size()) result.push_back(Substitute(change, work));
  }
  return result;
}

TEST(SaveFaultTableTest, WhatTheSaveFolderHoldsNeverCostsProgressNorWritesOutsideIt) {
  std::string pattern = (fs::temp_directory_path() / "rappel-save-faults-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path top = pattern;
  std::vector<Case> cases = Cases();
  for (auto more : {UnreadableLevelCases(), FolderCases()})
    cases.insert(cases.end(), more.begin(), more.end());

  struct Running {
    pid_t pid = -1;
    fs::path work;
    fs::path output;
  };
  std::vector<Running> running;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const fs::path work = top / std::to_string(i);
    fs::create_directories(work);
    cases[i].prepare(work);
    std::vector<std::string> arguments = {RAPPEL_EXECUTABLE, "--headless", "--bot", "--frames", kFramesToWin};
    for (const std::string& argument : cases[i].arguments) arguments.push_back(Substitute(argument, work));
    const std::vector<std::string> environment = Environment(cases[i], work);
    const fs::path output = work / "stderr.txt";
    const pid_t pid = ::Test::SpawnWithErrorsTo(arguments, &environment, output);
    ASSERT_NE(pid, -1) << cases[i].name;
    running.push_back({pid, work, output});
  }

  // A generous bound for a loaded machine; only a hang comes near it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::optional<int> ended = ::Test::WaitUntil(running[i].pid, deadline);
    if (!ended) {
      ADD_FAILURE() << "hung";
      continue;
    }
    const int status = *ended;
    const std::string log = ReadAll(running[i].output);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << "\n"
                                   << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    cases[i].check(running[i].work, log);
  }
  fs::remove_all(top);
}

}  // namespace
