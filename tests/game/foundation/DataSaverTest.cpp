/*
 * Checks that DataSaver writes integers and JSON records as hex text into a KeyValueStore and
 * reads them back, with a default when the text can't be used. DataSaver works through one static
 * store pointer, so the fixture attaches a store before each test and detaches it afterwards.
 * Tests either go through the save and read calls together or plant raw text in the store to try
 * reading alone. Launches of the game are imitated by a second store over the same file or by a
 * forked process.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/DataSaver.h"

using Engine::KeyValueStore;
using Others::DataSaver;

namespace {

// The shape of the audio switches record: three booleans stored in field order.
struct Switches {
  static constexpr std::string_view kRecordName = "Info";
  bool SoundOn = true;
  bool MusicOn = true;
  bool TapticOn = true;
  // ordered_json keeps insertion order, so these three assignments fix the order of the stored
  // bytes. A plain nlohmann::json would sort the keys and put MusicOn first.
  void ToJson(nlohmann::ordered_json& out) const {
    out["SoundOn"] = SoundOn;
    out["MusicOn"] = MusicOn;
    out["TapticOn"] = TapticOn;
  }
  static std::optional<Switches> FromJson(const nlohmann::json& in) {
    Switches s;
    // Each pair points into s, so writing through field fills the record that is returned.
    for (auto [name, field] :
         {std::pair{"SoundOn", &s.SoundOn}, {"MusicOn", &s.MusicOn}, {"TapticOn", &s.TapticOn}}) {
      auto it = in.find(name);
      // A missing member keeps its default of true, while one of the wrong type rejects the whole
      // record: SoundOn stored as 1 is a number, not a boolean.
      if (it == in.end()) continue;
      if (!it->is_boolean()) return std::nullopt;
      *field = it->get<bool>();
    }
    return s;
  }
};

// The process id keeps runs side by side apart, and leftovers under the same name are removed
// first, so the folder starts empty.
std::filesystem::path FreshFolder(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() /
                ("rappel-datasaver-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

struct DataSaverTest : testing::Test {
  // Members are initialised in declaration order: the file path needs the folder, and the store
  // needs the file path.
  std::filesystem::path folder = FreshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path file = folder / "save.json";
  std::unique_ptr<KeyValueStore> store = std::make_unique<KeyValueStore>(file);
  void SetUp() override { DataSaver::SetStore(store.get()); }
  void TearDown() override {
    // Detached while the store still exists; the fixture destroys the store only after TearDown.
    DataSaver::SetStore(nullptr);
    std::filesystem::remove_all(folder);
  }
  // Reopens the file, as the next launch would.
  KeyValueStore& Reopen() {
    // DataSaver lets go before the store is destroyed, so its static pointer is never left
    // dangling in between.
    DataSaver::SetStore(nullptr);
    store.reset();  // the last launch ends before the next begins
    store = std::make_unique<KeyValueStore>(file);
    DataSaver::SetStore(store.get());
    return *store;
  }
};

// Expected text for a Switches with only MusicOn off. It is compared whole, so a change in member
// order or added spacing breaks the match.
constexpr const char* kSwitchesHex =
    "7B22536F756E644F6E223A747275652C224D757369634F6E223A66616C73652C225461707469634F6E223A747275657D";

}  // namespace

TEST(DataSaverEncodingTest, EncryptAndDecrypt) {
  // Each byte becomes two uppercase digits, high half first: 'a' is 0x61 and gives "61".
  EXPECT_EQ(DataSaver::Encrypt("abc"), "616263");
  EXPECT_EQ(DataSaver::Encrypt(""), "");
  EXPECT_EQ(DataSaver::Encrypt("-3"), "2D33");
  EXPECT_EQ(DataSaver::Encrypt("\xC3\xA9"), "C3A9");  // é, byte by byte
  EXPECT_EQ(DataSaver::Decrypt("616263"), "abc");
  EXPECT_EQ(DataSaver::Decrypt("2d33"), "-3");
  // Empty input decodes to nothing rather than to an empty string, although Encrypt("") gives "".
  EXPECT_EQ(DataSaver::Decrypt(""), std::nullopt);
  EXPECT_EQ(DataSaver::Decrypt("313"), std::nullopt);
  EXPECT_EQ(DataSaver::Decrypt("3G"), std::nullopt);
  // The length is even here, so it is the 'x' that is refused, not the digit count.
  EXPECT_EQ(DataSaver::Decrypt("0x31"), std::nullopt);
  // Bytes that are not UTF-8 come back as replacement characters, not as an error.
  EXPECT_EQ(DataSaver::Decrypt("41FF42"),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(DataSaver::Decrypt("C3"), "\xEF\xBF\xBD");
}

TEST_F(DataSaverTest, IntegerPropertyStoredAsHexOfDecimal) {
  struct Case {
    int value;
    const char* hex;
  };
  // The decimal text is encoded, not the binary value: 12 is '1', '2' and gives 31 32, and the
  // minus sign of -3 is the byte 2D.
  const Case cases[] = {
      {12, "3132"}, {1, "31"}, {-3, "2D33"}, {6, "36"}, {2147483647, "32313437343833363437"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(DataSaver::SaveProperty("LevelKey", c.value));
    EXPECT_EQ(store->GetString("LevelKey", ""), c.hex);
    EXPECT_EQ(DataSaver::GetIntProperty("LevelKey", 1), c.value);
  }
}

TEST_F(DataSaverTest, UnreadableIntegerFallsBackToDefault) {
  EXPECT_EQ(DataSaver::GetIntProperty("LevelKey", 1), 1);  // fresh install
  struct Case {
    const char* stored;
    int expected;
  };
  // The default is 1 and no row spells the number 1, so a result of 1 can only be the fallback.
  const Case cases[] = {
      {"", 1},                        // empty means nothing stored
      {"313", 1},                     // odd length
      {"3G", 1},                      // not hex
      {"6162", 1},                    // "ab": not a number
      {"2D", 1},                      // "-"
      {"3132613", 1},                 // odd again
      {"313261", 1},                  // "12a": trailing garbage
      {"203132", 1},                  // " 12"
      {"3939393939393939393939", 1},  // out of 32-bit range
      {"2d33", -3},                   // lowercase hex reads too
      {"2B35", 5},                    // "+5"
  };
  for (const Case& c : cases) {
    // Written straight into the store, since SaveProperty could not produce these malformed texts.
    store->SetString("LevelKey", c.stored);
    EXPECT_EQ(DataSaver::GetIntProperty("LevelKey", 1), c.expected) << "stored " << c.stored;
  }
}

TEST_F(DataSaverTest, RecordStoredAsHexOfCompactJsonInFieldOrder) {
  Switches s;
  s.MusicOn = false;
  ASSERT_TRUE(DataSaver::Save(s));
  // The store key is the record's own kRecordName.
  EXPECT_EQ(store->GetString("Info", ""), kSwitchesHex);
  std::optional<Switches> back = DataSaver::Get<Switches>();
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->SoundOn);
  EXPECT_FALSE(back->MusicOn);
  EXPECT_TRUE(back->TapticOn);
}

TEST_F(DataSaverTest, RecordFallbacks) {
  Switches fallback;
  fallback.SoundOn = false;
  EXPECT_FALSE(DataSaver::Get<Switches>());  // fresh install, no default: none
  EXPECT_FALSE(DataSaver::Get<Switches>(fallback)->SoundOn);

  struct Case {
    const char* what;
    std::string stored;
    bool expectRecord;  // with the fallback passed
    bool expectFallback;
  };
  // Failure has two stages. Text that isn't valid hex gives no record even though a fallback is
  // passed; valid hex whose content isn't a fitting JSON object gives the fallback, and so does
  // empty text.
  const Case cases[] = {
      {"empty text", "", true, true},
      {"odd hex: no record, not the default", "7B7", false, false},
      {"bad hex digit", "7Z", false, false},
      {"hex of text that is not JSON", DataSaver::Encrypt("hello"), true, true},
      {"hex of a JSON array", DataSaver::Encrypt("[1,2]"), true, true},
      {"hex of a member with the wrong type", DataSaver::Encrypt(R"({"SoundOn":1})"), true, true},
      {"missing members keep their defaults", DataSaver::Encrypt(R"({"MusicOn":false,"Other":3})"), true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store->SetString("Info", c.stored);
    std::optional<Switches> got = DataSaver::Get<Switches>(fallback);
    ASSERT_EQ(got.has_value(), c.expectRecord);
    if (got) {
      // SoundOn alone tells the sources apart: the fallback has it false, while the last row
      // doesn't store it and so keeps the default true.
      EXPECT_EQ(got->SoundOn, !c.expectFallback);
    }
  }
}

TEST_F(DataSaverTest, ClearStoresEmptyTextSoDefaultComesBack) {
  ASSERT_TRUE(DataSaver::Save(Switches{}));
  ASSERT_TRUE(DataSaver::Clear<Switches>());
  // The key stays in the store with empty text. Without a default argument GetString can show the
  // difference between that and an absent key.
  EXPECT_EQ(store->GetString("Info"), std::optional<std::string>(""));
  Switches fallback;
  fallback.TapticOn = false;
  EXPECT_FALSE(DataSaver::Get<Switches>(fallback)->TapticOn);
}

TEST_F(DataSaverTest, EveryWriteIsOnDiskBeforeTheCallReturns) {
  ASSERT_TRUE(DataSaver::SaveProperty("LevelKey", 12));
  Switches s;
  s.TapticOn = false;
  ASSERT_TRUE(DataSaver::Save(s));
  // A second store over the same file, as the next launch: no explicit flush was asked for.
  KeyValueStore next(file);
  EXPECT_EQ(next.GetString("LevelKey", ""), "3132");
  DataSaver::SetStore(&next);
  EXPECT_EQ(DataSaver::GetIntProperty("LevelKey", 1), 12);
  EXPECT_FALSE(DataSaver::Get<Switches>()->TapticOn);
  // The fixture's store is put back before next goes out of scope, or DataSaver would point at a
  // destroyed local.
  DataSaver::SetStore(store.get());
}

TEST_F(DataSaverTest, ValueSavedByOneProcessIsReadByTheNext) {
  // This process's launch is over: it no longer owns the save folder.
  DataSaver::SetStore(nullptr);
  // Closed before the fork, so the child doesn't start with a copy of an open store.
  store.reset();
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child is a separate launch of the game: its own store over the same file.
    KeyValueStore own(file);
    DataSaver::SetStore(&own);
    // The result travels back as the exit status. _exit skips destructors and exit handlers, so
    // the values must have reached the file during these calls, and the child never gets to the
    // fixture's TearDown, which would delete the folder.
    const bool ok = DataSaver::SaveProperty("LevelKey", 42) && DataSaver::Save(Switches{false, true, false});
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status means something only if the child ended normally, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  Reopen();
  EXPECT_EQ(DataSaver::GetIntProperty("LevelKey", 1), 42);
  std::optional<Switches> s = DataSaver::Get<Switches>();
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->SoundOn);
  EXPECT_TRUE(s->MusicOn);
  EXPECT_FALSE(s->TapticOn);
}

TEST(DataSaverWithoutStoreTest, ReadsGiveDefaultsAndWritesReportFailure) {
  DataSaver::SetStore(nullptr);
  // Capturing starts before the calls, as the failed write is reported by an error naming the key
  // as well as by its false result.
  Engine::LogCapture log;
  EXPECT_EQ(DataSaver::GetIntProperty("LevelKey", 7), 7);
  EXPECT_FALSE(DataSaver::Get<Switches>());
  EXPECT_FALSE(DataSaver::SaveProperty("LevelKey", 3));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LevelKey"));
}
