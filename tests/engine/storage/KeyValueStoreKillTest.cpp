// A game killed at any moment (the phone's usual way of ending it) never loses an
// acknowledged save and never leaves a broken file.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "StoreFolderFixture.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace {

using Engine::KeyValueStore;

using KeyValueStoreKillTest = StoreTest::StoreFolderFixture;

// A few kilobytes that follow the counter, so a file mixing two saves would show.
std::string PaddingFor(long counter) { return std::string(3000 + counter % 1000, char('a' + counter % 26)); }

// The child: a launch of the game that continues from what it finds and saves without pause,
// telling the parent (through `acks`) each value whose Save() returned true.
[[noreturn]] void SaveForever(const std::filesystem::path& file, int acks) {
  KeyValueStore store(file);
  long counter = std::stol(store.GetString("counter", "0"));
  for (;;) {
    ++counter;
    store.SetString("counter", std::to_string(counter));
    store.SetString("padding", PaddingFor(counter));
    if (!store.Save()) _exit(2);  // ends the parent's wait: it expects to be the one to stop this
    if (::write(acks, &counter, sizeof counter) != sizeof counter) _exit(1);
  }
}

TEST_F(KeyValueStoreKillTest, KillsAtRandomMomentsLeaveTheLastAcknowledgedSaveOrTheOneInFlight) {
  constexpr int kKills = 250;
  std::mt19937 random(20240607);
  long acknowledged = 0;    // the last value a Save() confirmed, over every launch so far
  int inFlightFound = 0;    // kills between the rename and the acknowledgement
  int temporariesLeft = 0;  // kills in the middle of writing the temporary file

  for (int kill = 0; kill < kKills; ++kill) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      SaveForever(_file, pipe[1]);
    }
    ::close(pipe[1]);

    // Some kills land during the launch (load, lock, sweep), most while it saves.
    const int acksToWait = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < acksToWait; ++i) {
      long value = 0;
      if (::read(pipe[0], &value, sizeof value) != sizeof value) break;
      acknowledged = value;
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself at kill " << kill;
    for (long value = 0; ::read(pipe[0], &value, sizeof value) == sizeof value;) acknowledged = value;
    ::close(pipe[0]);

    for (const std::string& name : FileNames())
      if (name.rfind("save.json.tmp", 0) == 0) ++temporariesLeft;

    // The next launch.
    SCOPED_TRACE("kill " + std::to_string(kill) + ", last acknowledged " + std::to_string(acknowledged));
    Engine::LogCapture log;
    KeyValueStore next(_file);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << log.Entries()[0].message;
    ASSERT_TRUE(next.MovedAsideFile().empty());
    const long found = std::stol(next.GetString("counter", "0"));
    ASSERT_TRUE(found == acknowledged || found == acknowledged + 1) << "found " << found;
    if (found > 0) {
      ASSERT_EQ(next.GetString("padding"), PaddingFor(found));
    }
    if (found == acknowledged + 1) ++inFlightFound;
    acknowledged = found;  // the next launch continues from what it found
    for (const std::string& name : FileNames()) ASSERT_NE(name.rfind("save.json.tmp", 0), 0u) << name;
  }
  EXPECT_GT(acknowledged, 0);
  RecordProperty("kills", kKills);
  RecordProperty("savesAcknowledged", static_cast<int>(acknowledged));
  RecordProperty("killsBetweenRenameAndAcknowledgement", inFlightFound);
  RecordProperty("killsWhileWritingTheTemporaryFile", temporariesLeft);
  std::printf("%d kills: %ld saves acknowledged, %d kills after the rename, %d while writing\n", kKills,
              acknowledged, inFlightFound, temporariesLeft);
}

}  // namespace
