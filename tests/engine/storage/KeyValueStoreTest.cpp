#include "engine/storage/KeyValueStore.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/storage/SavePaths.h"

namespace {

namespace fs = std::filesystem;
using Engine::KeyValueStore;
using Engine::LogCapture;
using Engine::LogLevel;

// A fresh folder per test, removed afterwards.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rappel-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _folder = pattern;
    _file = Engine::SavePaths::SaveFile(_folder);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(_folder, ec);
  }

  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  static void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  std::vector<fs::path> FilesInFolder() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(_folder)) files.push_back(entry.path());
    return files;
  }

  fs::path _folder;
  fs::path _file;
};

TEST_F(KeyValueStoreTest, KeepsSetsOverwritesAndDeletesInMemory) {
  KeyValueStore store(_file);
  EXPECT_FALSE(store.HasKey("level"));
  EXPECT_EQ(store.GetString("level"), std::nullopt);
  EXPECT_EQ(store.GetString("level", "1"), "1");

  store.SetString("level", "3");
  store.SetString("level", "4");
  store.SetString("coins", "120");
  EXPECT_TRUE(store.HasKey("level"));
  EXPECT_EQ(store.GetString("level"), "4");
  EXPECT_EQ(store.GetString("level", "1"), "4");

  store.DeleteKey("level");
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
    store.SetString("", "empty key");
    ASSERT_TRUE(store.Save());
  }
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
    _exit(store.Save() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  KeyValueStore store(_file);
  EXPECT_EQ(store.GetString("level"), "12");
}

TEST_F(KeyValueStoreTest, SaveCreatesTheFolderAndLeavesNoTemporaryFile) {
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
  const UnreadableCase cases[] = {
      {"not JSON", "{\"level\": \"3\"", "not valid JSON"},
      {"not an object", "[\"level\", \"3\"]", "expected a JSON object of strings, found array"},
      {"not strings", "{\"level\": 3}", "\"level\" is a number"},
      {"bad bytes", std::string("{\"level\": \"\xff\xfe\"}"), "not valid JSON"},
      {"empty file", "", "not valid JSON"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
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
  KeyValueStore first(_file);
  WriteAll(_file, "garbage two");
  KeyValueStore second(_file);
  ASSERT_NE(first.MovedAsideFile(), second.MovedAsideFile());
  EXPECT_EQ(ReadAll(first.MovedAsideFile()), "garbage one");
  EXPECT_EQ(ReadAll(second.MovedAsideFile()), "garbage two");
}

TEST_F(KeyValueStoreTest, FailedSaveReportsFalseAndKeepsTheOldFile) {
  {
    KeyValueStore store(_file);
    store.SetString("level", "5");
    ASSERT_TRUE(store.Save());
  }
  const std::string saved = ReadAll(_file);

  // A folder where the temporary file must go: the write fails before the live file is touched.
  const fs::path temp = _file.string() + ".tmp";
  fs::create_directories(temp / "blocker");
  KeyValueStore store(_file);
  store.SetString("level", "6");
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains(LogLevel::Error, _file.string()));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Is a directory"));
  EXPECT_EQ(ReadAll(_file), saved);
  EXPECT_EQ(KeyValueStore(_file).GetString("level"), "5");
}

// What a platform that carries the save elsewhere (the browser's IndexedDB) sees: one
// notice per save that landed, with the new file already in place, none for a failed one.
TEST_F(KeyValueStoreTest, OnSavedIsRaisedOnceTheNewFileIsInPlaceAndNotWhenSavingFails) {
  struct Listener {
    fs::path file;
    std::vector<std::string> seen;
    void Saved() { seen.push_back(ReadAll(file)); }
  } listener{_file, {}};
  KeyValueStore store(_file);
  store.onSaved.Subscribe(&listener, &Listener::Saved);

  store.SetString("level", "5");
  ASSERT_TRUE(store.Save());
  ASSERT_EQ(listener.seen.size(), 1u);
  EXPECT_EQ(listener.seen[0], ReadAll(_file));
  EXPECT_NE(listener.seen[0].find("\"level\":\"5\""), std::string::npos) << listener.seen[0];

  fs::create_directories(_file.string() + ".tmp/blocker");  // the next write cannot start
  store.SetString("level", "6");
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(listener.seen.size(), 1u);
}

TEST_F(KeyValueStoreTest, SaveUnderARegularFileFailsWithTheReason) {
  // Tests run as root, so permissions cannot make a folder unwritable; a file in the way can.
  WriteAll(_folder / "file", "x");
  const fs::path file = _folder / "file" / "sub" / "save.json";
  KeyValueStore store(file);
  store.SetString("a", "b");
  LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
  EXPECT_EQ(ReadAll(_folder / "file"), "x");
}

TEST_F(KeyValueStoreTest, AFolderInPlaceOfTheFileIsNeitherReadNorReplaced) {
  fs::create_directories(_file / "inside");
  LogCapture log;
  KeyValueStore store(_file);
  EXPECT_EQ(store.Size(), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, _file.string()));
  store.SetString("a", "b");
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(fs::is_directory(_file / "inside"));
}

TEST(SavePathsTest, SaveFileIsInTheFolderAndTheDefaultFolderIsAbsolute) {
  EXPECT_EQ(Engine::SavePaths::SaveFile("/tmp/x"), fs::path("/tmp/x/save.json"));
  EXPECT_TRUE(Engine::SavePaths::DefaultFolder().is_absolute());
}

}  // namespace
