/*
 * Drives a store through loads, edits and saves, and compares what it reports with the bytes and
 * file names found on disk. A launch of the game is played by constructing a store and its end by
 * destroying it, so scopes, temporaries and std::optional decide when the folder's lock is free
 * for the next one. Forked children stand for other processes and report back through their exit
 * status. Failing disks are played by a file system object passed to the store, which refuses one
 * chosen step while the rest does real work. The last tests check how the save folder is chosen
 * from environment values.
 */
#include "engine/storage/KeyValueStore.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFolderFixture.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveFileSystem.h"
#include "engine/storage/SavePaths.h"

namespace {

namespace fs = std::filesystem;
using Engine::KeyValueStore;
using Engine::LogCapture;
using Engine::LogLevel;

using KeyValueStoreTest = StoreTest::StoreFolderFixture;

TEST_F(KeyValueStoreTest, KeepsSetsOverwritesAndDeletesInMemory) {
  KeyValueStore store(_file);
  EXPECT_FALSE(store.HasKey("level"));
  // Without a fallback the result is an optional, so a missing key can be told from a stored
  // value; with a fallback it is a plain string.
  EXPECT_EQ(store.GetString("level"), std::nullopt);
  EXPECT_EQ(store.GetString("level", "1"), "1");

  store.SetString("level", "3");
  store.SetString("level", "4");
  store.SetString("coins", "120");
  EXPECT_TRUE(store.HasKey("level"));
  EXPECT_EQ(store.GetString("level"), "4");
  EXPECT_EQ(store.GetString("level", "1"), "4");

  store.DeleteKey("level");
  // Deleting a key that was never set must pass quietly and leave the other entries alone.
  store.DeleteKey("never-there");
  EXPECT_FALSE(store.HasKey("level"));
  EXPECT_TRUE(store.HasKey("coins"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("coins"));
  EXPECT_EQ(store.Size(), 0u);
}

TEST_F(KeyValueStoreTest, SavedValuesAreReadBackByANewStore) {
  {
    KeyValueStore store(_file);
    store.SetString("level", "7");
    store.SetString("name", "Robber \"Bob\"\n\u00e9");  // quotes, newline and UTF-8 survive
    // The empty string is a key like any other: it is saved, read back and counted, which makes
    // the size below 3.
    store.SetString("", "empty key");
    ASSERT_TRUE(store.Save());
  }
  // The block above has ended, so the first store is gone and this one loads from the file alone.
  KeyValueStore again(_file);
  EXPECT_EQ(again.GetString("level"), "7");
  EXPECT_EQ(again.GetString("name"), "Robber \"Bob\"\n\u00e9");
  EXPECT_EQ(again.GetString(""), "empty key");
  EXPECT_EQ(again.Size(), 3u);
  // Stable output: sorted keys, so saving the same content again gives the same bytes.
  const std::string first = ReadAll(_file);
  ASSERT_TRUE(again.Save());
  EXPECT_EQ(ReadAll(_file), first);
  EXPECT_EQ(first, R"({"":"empty key","level":"7","name":"Robber \"Bob\"\n)"
                   "\u00e9"
                   R"("})");
}

TEST_F(KeyValueStoreTest, ValueSavedByAnotherProcessIsReadBack) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore store(_file);
    store.SetString("level", "12");
    // _exit ends the child without running destructors or the rest of the test program, so the
    // value must have reached the file through Save() alone and the fixture's folder stays for the
    // parent.
    _exit(store.Save() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // waitpid has returned, so the child and its open files are gone before the parent loads.
  KeyValueStore store(_file);
  EXPECT_EQ(store.GetString("level"), "12");
}

TEST_F(KeyValueStoreTest, SaveCreatesTheFolderAndLeavesNoTemporaryFile) {
  // Two folder levels are missing, so creating only the last one would not be enough.
  const fs::path file = _folder / "nested" / "deeper" / "save.json";
  KeyValueStore store(file);
  store.SetString("a", "b");
  ASSERT_TRUE(store.Save());
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
  EXPECT_EQ(KeyValueStore(file).GetString("a"), "b");
}

struct UnreadableCase {
  const char* name;
  std::string bytes;
  const char* reason;  // a fragment of the logged error
};

TEST_F(KeyValueStoreTest, UnreadableFileIsMovedAsideNeverOverwrittenAndTheStoreStartsEmpty) {
  // Each content fails for its own reason: a missing closing brace, an array at the top, a number
  // as a value, the bytes ff fe that are not valid UTF-8, and a file of zero bytes, which counts
  // as unreadable and not as a first launch.
  const UnreadableCase cases[] = {
      {"not JSON", "{\"level\": \"3\"", "not valid JSON"},
      {"not an object", "[\"level\", \"3\"]", "expected a JSON object of strings, found array"},
      {"not strings", "{\"level\": 3}", "\"level\" is a number"},
      {"bad bytes", std::string("{\"level\": \"\xff\xfe\"}"), "not valid JSON"},
      {"empty file", "", "not valid JSON"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty folder keeps the moved-aside copy of one case from being taken for
    // that of the next.
    fs::remove_all(_folder);
    fs::create_directories(_folder);
    WriteAll(_file, c.bytes);

    LogCapture log;
    KeyValueStore store(_file);
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, _file.string()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason))
        << (log.Entries().empty() ? "" : log.Entries()[0].message);

    // The original bytes are kept under a new name, which the log names too.
    const fs::path aside = store.MovedAsideFile();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.parent_path(), _folder);
    // rfind with position 0 only tries a match at the start, so 0 means the name begins with this
    // prefix. What follows the prefix is left open.
    EXPECT_EQ(aside.filename().string().rfind("save.json.unreadable-", 0), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, aside.string()));
    EXPECT_EQ(ReadAll(aside), c.bytes);
    EXPECT_FALSE(fs::exists(_file));

    // A later save writes a fresh file and leaves the copy alone.
    store.SetString("level", "1");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(KeyValueStore(_file).GetString("level"), "1");
    EXPECT_EQ(ReadAll(aside), c.bytes);
  }
}

TEST_F(KeyValueStoreTest, TwoUnreadableFilesInOneSecondBothSurvive) {
  WriteAll(_file, "garbage one");
  LogCapture log;
  // The temporary store lives until the end of this statement; its path is kept in `first` and the
  // store is gone before the next bad file is written.
  const fs::path first = KeyValueStore(_file).MovedAsideFile();
  WriteAll(_file, "garbage two");
  const fs::path second = KeyValueStore(_file).MovedAsideFile();
  // Both loads normally fall within one second, so a name made from the time alone would repeat,
  // and renaming onto it would replace the first copy.
  ASSERT_NE(first, second);
  EXPECT_EQ(ReadAll(first), "garbage one");
  EXPECT_EQ(ReadAll(second), "garbage two");
}

// Fails one chosen step of a save, the way a full disk or a failing device would, and counts
// the saves that reached the disk.
class FaultyFiles : public Engine::SaveFileSystem {
 public:
  // ShortWrite is a second way for Write to fail: part of the data gets through. With None each
  // call goes to the real file system.
  enum class Step { None, Open, Write, ShortWrite, Flush, Sync, Close, Rename, OpenFolder, SyncFolder };
  // The store works with this very object, so a test can change the failing step between two
  // saves. The object must outlive the store and is therefore declared before it.
  Step failing = Step::None;
  // Counts the opens passed on to the real file system. A save refused at Open adds nothing, while
  // one that fails at a later step still adds one.
  int opens = 0;

  std::FILE* Open(const fs::path& path) override {
    if (failing == Step::Open) return Refuse<std::FILE*>(EACCES, nullptr);
    ++opens;
    return SaveFileSystem::Open(path);
  }
  std::size_t Write(std::FILE* file, const void* data, std::size_t size) override {
    if (failing == Step::Write) return Refuse<std::size_t>(ENOSPC, 0);
    if (failing == Step::ShortWrite) {
      // Half the data really lands in the file. If the 13 bytes of {"level":"2"} come in one call,
      // 6 are written, leaving {"leve in the temporary file. errno is set afterwards because the
      // real write may change it.
      const std::size_t half = SaveFileSystem::Write(file, data, size / 2);
      errno = ENOSPC;
      return half;
    }
    return SaveFileSystem::Write(file, data, size);
  }
  int Flush(std::FILE* file) override {
    return failing == Step::Flush ? Refuse(EIO, EOF) : SaveFileSystem::Flush(file);
  }
  int Sync(std::FILE* file) override {
    return failing == Step::Sync ? Refuse(EIO, -1) : SaveFileSystem::Sync(file);
  }
  int Close(std::FILE* file) override {
    // The file is really closed even when a failure is to be reported, as fclose also gives up the
    // stream when it fails. Refusing before the call would leak it.
    const int closed = SaveFileSystem::Close(file);
    return failing == Step::Close ? Refuse(EIO, EOF) : closed;
  }
  int Rename(const fs::path& from, const fs::path& to) override {
    // A refused rename touches neither path: the old save stays in place and the finished
    // temporary file is left for the store to remove.
    return failing == Step::Rename ? Refuse(EXDEV, -1) : SaveFileSystem::Rename(from, to);
  }
  int OpenFolder(const fs::path& folder) override {
    return failing == Step::OpenFolder ? Refuse(EMFILE, -1) : SaveFileSystem::OpenFolder(folder);
  }
  int SyncFolder(int folder) override {
    return failing == Step::SyncFolder ? Refuse(EIO, -1) : SaveFileSystem::SyncFolder(folder);
  }

 private:
  template <typename T = int>
  static T Refuse(int error, T result) {
    // The reported reason is built from errno, so it must be set as the real call would set it:
    // ENOSPC gives the "No space left on device" that the ShortWrite case looks for.
    errno = error;
    return result;
  }
};

TEST_F(KeyValueStoreTest, AFailureAtAnyStepOfASaveIsReportedLosesNothingAndTheNextSaveSucceeds) {
  using Step = FaultyFiles::Step;
  struct Case {
    Step step;
    const char* reason;  // a fragment of the reported error
    bool renameDone;     // the new file is already in place, whole
  };
  // The cases follow the order of the steps in a save. The rename is the dividing line: a failure
  // up to and including it leaves the old file, a later one leaves the new file whole but not
  // confirmed as durable.
  const Case cases[] = {
      {Step::Open, "cannot create", false},
      {Step::Write, "wrote 0 of", false},
      {Step::ShortWrite, "No space left on device", false},
      {Step::Flush, "flush failed: Input/output error", false},
      {Step::Sync, "fsync failed: Input/output error", false},
      {Step::Close, "close failed: Input/output error", false},
      {Step::Rename, "cannot replace it", false},
      {Step::OpenFolder, "could not be opened to make it durable: Too many open files", true},
      {Step::SyncFolder, "fsync of the folder", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The previous case's store is already destroyed, so the folder can go together with its lock
    // file; the first Save() below creates it again.
    std::filesystem::remove_all(_folder);
    FaultyFiles files;
    KeyValueStore store(_file, files);
    store.SetString("level", "1");
    ASSERT_TRUE(store.Save());
    // This good save gives the failing one something to lose.
    const std::string before = ReadAll(_file);

    std::vector<std::string> raised;
    const Engine::EventToken token =
        store.saveFailed.Subscribe([&raised](const std::string& error) { raised.push_back(error); });
    files.failing = c.step;
    store.SetString("level", "2");
    LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_NE(store.LastSaveError().find(_file.string()), std::string::npos) << store.LastSaveError();
    EXPECT_NE(store.LastSaveError().find(c.reason), std::string::npos) << store.LastSaveError();
    EXPECT_TRUE(log.Contains(LogLevel::Error, store.LastSaveError()));
    // Exactly one event, carrying the same text as LastSaveError().
    EXPECT_EQ(raised, std::vector<std::string>{store.LastSaveError()});
    // The old save, or once renamed the new one, whole; no temporary file stays behind.
    if (c.renameDone)
      EXPECT_EQ(ReadAll(_file), R"({"level":"2"})");
    else
      EXPECT_EQ(ReadAll(_file), before);
    // Comparing the whole list catches a leftover temporary file under whatever name. The lock
    // file belongs there while the store lives.
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"save.json", "save.json.lock"}));

    // The next save writes again, even with nothing changed since.
    files.failing = Step::None;
    // In the two folder cases the file already holds level 2, yet the save was reported as failed,
    // so the store must not skip the retry as unchanged. One more open proves that it wrote.
    const int opens = files.opens;
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(files.opens, opens + 1);
    EXPECT_EQ(store.LastSaveError(), "");
    EXPECT_EQ(ReadAll(_file), R"({"level":"2"})");
    // `raised` is declared after `store` and so destroyed before it; the handler refers to
    // `raised` and is removed first.
    store.saveFailed.Unsubscribe(token);
  }
}

TEST_F(KeyValueStoreTest, ASaveOfTheBytesTheFileHoldsWritesNothing) {
  FaultyFiles files;
  {
    KeyValueStore first(_file, files);
    first.SetString("level", "3");
    ASSERT_TRUE(first.Save());
    // Nothing changed since the last save, so this one returns true without opening a file and the
    // count stays at 1.
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(files.opens, 1);
    first.SetString("level", "4");
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(files.opens, 2);
  }
  // A fresh launch knows what the file holds: saving what it loaded is free.
  std::optional<KeyValueStore> store;
  // The optional lets one launch end and the next begin within the same scope.
  store.emplace(_file, files);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(files.opens, 2);
  // A file written by hand (other spacing) is rewritten in the store's own form once.
  store.reset();
  // Same key and value but 16 bytes instead of 13. The comparison is of bytes, not of values, so
  // the next Save() opens a file for the third time.
  WriteAll(_file, "{ \"level\": \"4\" }");
  store.emplace(_file, files);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(files.opens, 3);
  EXPECT_EQ(ReadAll(_file), R"({"level":"4"})");
}

TEST_F(KeyValueStoreTest, ASecondCopyOnTheSameFolderReadsButNeverWrites) {
  KeyValueStore owner(_file);
  owner.SetString("level", "7");
  ASSERT_TRUE(owner.Save());

  // Another process: the lock belongs to open files, so a child sees it as another copy would.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LogCapture log;
    KeyValueStore second(_file);
    const bool reads = second.GetString("level") == "7";
    // The child's parent is the process holding the lock, so its id is the one the message must
    // name.
    const bool said = log.Contains(LogLevel::Error, "is in use by another copy of the game (process " +
                                                        std::to_string(getppid()) + ")") &&
                      log.Contains(LogLevel::Error, "this copy runs without saving");
    second.SetString("level", "1");
    const bool refused = !second.Save() && second.InUseElsewhere() &&
                         second.LastSaveError().find("another copy of the game") != std::string::npos;
    // A failed expectation in the child would not reach the parent's results, so the three
    // findings are folded into one exit code.
    _exit(reads && said && refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(_file), R"({"level":"7"})");
  // The child inherited the owner's open files and closed its copies on exit; the owner must still
  // be able to save afterwards.
  owner.SetString("level", "8");
  EXPECT_TRUE(owner.Save());
  EXPECT_EQ(ReadAll(_file), R"({"level":"8"})");
}

TEST_F(KeyValueStoreTest, TheFolderIsLockedAtTheFirstSaveWhenItDidNotExistAtLoad) {
  const fs::path file = _folder / "new" / "save.json";
  KeyValueStore first(file);
  LogCapture log;
  KeyValueStore second(file);  // the folder does not exist yet: neither has the lock
  first.SetString("level", "2");
  // This save creates the folder and gains the lock, so the other store finds it taken at its own
  // first save and must leave level 2 in place.
  ASSERT_TRUE(first.Save());
  second.SetString("level", "9");
  EXPECT_FALSE(second.Save());
  EXPECT_TRUE(second.InUseElsewhere());
  EXPECT_EQ(ReadAll(file), R"({"level":"2"})");
}

TEST_F(KeyValueStoreTest, TemporaryFilesOfInterruptedSavesAreRemovedAtLoad) {
  WriteAll(_file, R"({"level":"5"})");
  WriteAll(_folder / "save.json.tmp", "");  // the name older builds used
  WriteAll(_folder / "save.json.tmp-4242", R"({"lev)");
  WriteAll(_folder / "save.json.unreadable-20240101T000000Z", "kept");
  // This name also begins with save.json.tmp, so a sweep that matched the bare prefix would delete
  // it. Only that exact name, or one going on with a dash, is a temporary file.
  WriteAll(_folder / "save.json.tmpfile", "not ours");
  fs::create_directories(_folder / "save.json.tmp-9");  // not a file we would write: left alone
  {
    KeyValueStore store(_file);
    EXPECT_EQ(store.GetString("level"), "5");
    EXPECT_EQ(FileNames(),
              (std::vector<std::string>{"save.json", "save.json.lock", "save.json.tmp-9", "save.json.tmpfile",
                                        "save.json.unreadable-20240101T000000Z"}));
    EXPECT_EQ(ReadAll(_file), R"({"level":"5"})");

    // Another copy never sweeps: the owner may be in the middle of a save.
    WriteAll(_folder / "save.json.tmp-77", "in flight");
    KeyValueStore second(_file);
    EXPECT_TRUE(fs::exists(_folder / "save.json.tmp-77"));
  }
}

// What a platform that carries the save elsewhere (the browser's IndexedDB) sees: one
// notice per save that wrote, with the new file already in place; none for a failed save
// or for one that had nothing new to write.
TEST_F(KeyValueStoreTest, OnSavedIsRaisedOnceTheNewFileIsInPlaceAndNotWhenSavingFails) {
  FaultyFiles files;
  KeyValueStore store(_file, files);
  std::vector<std::string> seen;  // the file as each notice found it
  // The file is read inside the handler, so a notice raised before the rename would record the old
  // content or none.
  store.onSaved.Subscribe([this, &seen] { seen.push_back(ReadAll(_file)); });

  store.SetString("level", "5");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(seen, std::vector<std::string>{R"({"level":"5"})"});
  ASSERT_TRUE(store.Save());  // the same bytes: nothing written
  EXPECT_EQ(seen.size(), 1u);

  files.failing = FaultyFiles::Step::Write;
  store.SetString("level", "6");
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(seen.size(), 1u);
  files.failing = FaultyFiles::Step::None;
  // The retry writes what the failed save could not, and only now does the second notice arrive.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(seen.back(), R"({"level":"6"})");
}

TEST_F(KeyValueStoreTest, SaveUnderARegularFileFailsWithTheReason) {
  // Tests run as root, so permissions cannot make a folder unwritable; a file in the way can.
  WriteAll(_folder / "file", "x");
  // A folder cannot be created below a regular file, whoever asks, so preparing the folder fails
  // before there is anything to write.
  const fs::path file = _folder / "file" / "sub" / "save.json";
  KeyValueStore store(file);
  store.SetString("a", "b");
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
  EXPECT_EQ(ReadAll(_folder / "file"), "x");
}

TEST_F(KeyValueStoreTest, AFolderOrAPipeInPlaceOfTheFileIsNeitherReadNorReplaced) {
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "folder");
    // Clears what the previous round left, including a folder with content; on the first round
    // there is nothing to remove.
    fs::remove_all(_file);
    if (pipe)
      ASSERT_EQ(mkfifo(_file.c_str(), 0600), 0);  // opening it to read would wait for a writer
    else
      fs::create_directories(_file / "inside");
    LogCapture log;
    KeyValueStore store(_file);
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, _file.string() + ": cannot be read: not a regular file"));
    store.SetString("a", "b");
    // For the pipe the refusal has to come from the store, since a rename would simply replace it.
    EXPECT_FALSE(store.Save());
    // `pipe` is also the expected answer: the pipe must still be there in one round, the folder
    // with its content in the other.
    EXPECT_EQ(fs::is_fifo(_file), pipe);
    EXPECT_EQ(fs::is_directory(_file / "inside"), !pipe);
  }
}

TEST(SavePathsTest, SaveFileIsInTheFolderAndTheDefaultFolderIsAbsolute) {
  EXPECT_EQ(Engine::SavePaths::SaveFile("/tmp/x"), fs::path("/tmp/x/save.json"));
  EXPECT_TRUE(Engine::SavePaths::DefaultFolder().is_absolute());
}

TEST(SavePathsTest, AnUnusableBaseFolderIsPassedOverForTheNormalPerUserFolderAndSaysWhereSavesGo) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path top = fs::temp_directory_path() / ("rappel-save-paths-" + std::to_string(::getpid()));
  fs::remove_all(top);
  fs::create_directories(top / "home");
  std::ofstream(top / "a-file") << "x";
  const std::string home = (top / "home").string();
  const std::string homeFolder = (top / "home/.local/share/Rappel/Rappel").string();
  struct Case {
    const char* what;
    // In order: XDG_DATA_HOME, HOME, and the home folder to fall back on when HOME is not set.
    // Where that last one is /nowhere it must not show up in the result.
    Engine::SavePaths::Environment environment;
    std::string folder;
    std::string notice;  // a fragment; empty: no notice at all
  };
  // The data folder of the first case does not exist and is still accepted without a notice: a
  // base only has to be possible to create. For a path under a file, the notice names the file in
  // the way, not the full path.
  const Case cases[] = {
      {"XDG_DATA_HOME",
       {(top / "data").string(), home, "/nowhere"},
       (top / "data/Rappel/Rappel").string(),
       ""},
      {"no XDG_DATA_HOME", {"", home, "/nowhere"}, homeFolder, ""},
      {"XDG_DATA_HOME naming a file",
       {(top / "a-file").string(), home, ""},
       homeFolder,
       "XDG_DATA_HOME (" + (top / "a-file").string() + ") is not a folder: saves go to " + homeFolder},
      {"XDG_DATA_HOME under a file",
       {(top / "a-file/data").string(), home, ""},
       homeFolder,
       (top / "a-file").string() + " is not a folder"},
      {"a relative XDG_DATA_HOME",
       {"data", home, ""},
       homeFolder,
       "XDG_DATA_HOME (data) is not an absolute path"},
      {"no HOME", {"", "", home}, homeFolder, "HOME is not set: saves go to " + homeFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string notice;
    EXPECT_EQ(Engine::SavePaths::FolderFor(c.environment, notice), fs::path(c.folder));
    // An empty fragment is found in every string, so the cases without a notice need an exact
    // comparison.
    if (c.notice.empty())
      EXPECT_EQ(notice, "");
    else
      EXPECT_NE(notice.find(c.notice), std::string::npos) << notice;
  }
  // Nothing usable at all: the working folder, said so.
  std::string notice;
  const fs::path folder = Engine::SavePaths::FolderFor({"", "", ""}, notice);
  // With no base to use, the result is still an absolute path, built on the current working
  // folder.
  EXPECT_EQ(folder, fs::current_path() / "Rappel" / "Rappel");
  EXPECT_NE(notice.find("saves go to " + folder.string()), std::string::npos) << notice;
  fs::remove_all(top);
}

}  // namespace
