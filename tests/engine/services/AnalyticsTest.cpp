/*
 * Checks that analytics reports come out complete and in order, both from the service that appends
 * JSON lines to a file and from the one that keeps them in memory. File tests work in a folder of
 * their own, write through one or more service objects and then parse the file back line by line.
 * They read it while the service may still be alive, so each report has to be in the file when its
 * call returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/FileAnalytics.h"
#include "engine/services/RecordingAnalytics.h"

using namespace Engine;
using namespace Engine::Services;

namespace {

struct FileAnalyticsTest : testing::Test {
  std::filesystem::path folder;

  // The folder carries the test's name, so tests running side by side do not share a file.
  // Clearing it first removes what an aborted run left behind, which would add lines to the
  // counts.
  void SetUp() override {
    folder =
        std::filesystem::temp_directory_path() /
        ("rappel_analytics_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  // Owner rights are restored first, as a folder without them could not be emptied. The error_code
  // overloads keep a failed cleanup from throwing.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder, ignored);
  }

  // A missing file gives an empty list; a line that is not valid JSON, even an empty one, throws
  // and fails the test.
  std::vector<nlohmann::json> ReadLines() const {
    std::ifstream in(folder / FileAnalytics::kFileName);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
};

// Checks the shape only, so a month of 99 would pass. The length is tested first because the fixed
// indices after it need all 20 characters.
bool LooksLikeUtcIso8601(const std::string& text) {
  // 2026-01-02T03:04:05Z
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

}  // namespace

TEST_F(FileAnalyticsTest, WritesOneParsableLinePerReportInOrder) {
  FileAnalytics analytics(folder);
  analytics.LevelCompleted(3, 120);
  analytics.LevelFailed(4, 0);

  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "level_completed");
  EXPECT_EQ(lines[0]["level"], 3);
  EXPECT_EQ(lines[0]["score"], 120);
  EXPECT_EQ(lines[1]["event"], "level_failed");
  EXPECT_EQ(lines[1]["level"], 4);
  EXPECT_EQ(lines[1]["score"], 0);
  for (const auto& line : lines) EXPECT_TRUE(LooksLikeUtcIso8601(line["time"].get<std::string>())) << line;
  EXPECT_EQ(analytics.FailedWrites(), 0);

  // The documented member order, as written.
  std::ifstream in(folder / FileAnalytics::kFileName);
  std::string first;
  std::getline(in, first);
  // Compares the raw text because nlohmann::json sorts members by name when parsing, which would
  // hide the written order. rfind with position 0 matches only at the start of the line.
  EXPECT_EQ(first.rfind(R"({"event":"level_completed","level":3,"score":120,"time":")", 0), 0u) << first;
}

TEST_F(FileAnalyticsTest, LaterRunsAppendAfterEarlierOnes) {
  // The temporary is destroyed at the end of the statement, so the next line works with a new
  // instance on an existing file.
  FileAnalytics(folder).LevelCompleted(1, 0);
  FileAnalytics(folder).LevelFailed(2, 0);
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["level"], 1);
  EXPECT_EQ(lines[1]["level"], 2);
}

TEST_F(FileAnalyticsTest, UnwritableFolderLogsOnceAndGoesOn) {
  // Declared before the service so that an error logged during its construction would be counted
  // too.
  LogCapture log;
  FileAnalytics analytics(folder / "missing" / "deeper");
  analytics.LevelCompleted(1, 0);
  analytics.LevelFailed(1, 0);
  analytics.LevelCompleted(2, 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "analytics.jsonl"));
  // All three reports count as failed although only the first problem is logged.
  EXPECT_EQ(analytics.FailedWrites(), 3);
}

TEST_F(FileAnalyticsTest, ExistingFileIsNeverTruncatedByAFailureOrANewInstance) {
  {
    // The inner block closes the stream, so the line is on file before the service opens it.
    std::ofstream earlier(folder / FileAnalytics::kFileName);
    earlier << R"({"event":"level_completed","level":9,"score":0,"time":"2026-01-01T00:00:00Z"})"
            << "\n";
  }
  FileAnalytics analytics(folder);
  analytics.LevelFailed(10, 0);
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["level"], 9);
  EXPECT_EQ(lines[1]["level"], 10);
}

TEST(RecordingAnalyticsTest, KeepsReportsInOrder) {
  RecordingAnalytics analytics;
  Analytics& service = analytics;
  service.LevelCompleted(4, 0);
  service.LevelFailed(5, 7);
  using R = RecordingAnalytics::Report;
  using K = RecordingAnalytics::Kind;
  EXPECT_EQ(analytics.Reports(), (std::vector<R>{{K::Completed, 4, 0}, {K::Failed, 5, 7}}));
  analytics.Clear();
  EXPECT_TRUE(analytics.Reports().empty());
}
