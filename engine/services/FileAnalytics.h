#pragma once
// Desktop analytics: appends one JSON object a line to `analytics.jsonl` in the save folder,
//   {"event":"level_completed","level":3,"score":120,"time":"2026-01-02T03:04:05Z"}
// flushed after every line so a crash loses nothing already reported. The file is opened for
// each report (reports are rare) and never truncated; a link, a pipe or anything but a regular
// file in its place is refused without writing to it. A failure to write is logged once as an
// error; later failures are silent and the game goes on.
#include <filesystem>
#include <string_view>

#include "engine/services/Analytics.h"

namespace Engine::Services {

class FileAnalytics final : public Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit FileAnalytics(std::filesystem::path saveFolder);

  void LevelCompleted(int level, int score) override;
  void LevelFailed(int level, int score) override;

  const std::filesystem::path& FilePath() const { return _path; }
  // Reports that could not be written since this object was made.
  int FailedWrites() const { return _failedWrites; }

 private:
  void Append(std::string_view event, int level, int score);
  // False with `problem` set when the line could not be added.
  bool AppendLine(std::string_view line, std::string& problem) const;

  std::filesystem::path _path;
  int _failedWrites = 0;
};

}  // namespace Engine::Services
