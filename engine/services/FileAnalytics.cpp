#include "engine/services/FileAnalytics.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Engine::Services {

namespace {

std::string UtcNowIso8601() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

FileAnalytics::FileAnalytics(std::filesystem::path saveFolder) : _path(std::move(saveFolder) / kFileName) {}

void FileAnalytics::LevelCompleted(int level, int score) { Append("level_completed", level, score); }

void FileAnalytics::LevelFailed(int level, int score) { Append("level_failed", level, score); }

void FileAnalytics::Append(std::string_view event, int level, int score) {
  // Member order is the documented line format; nlohmann's default object sorts keys.
  nlohmann::ordered_json line;
  line["event"] = event;
  line["level"] = level;
  line["score"] = score;
  line["time"] = UtcNowIso8601();
  const std::string text = line.dump() + "\n";

  // Append mode: an existing file (an earlier run's reports) is never truncated.
  std::FILE* file = std::fopen(_path.c_str(), "ab");
  bool written = false;
  int error = 0;
  if (file) {
    written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    if (!written) error = errno;
    if (std::fclose(file) != 0 && written) {
      written = false;
      error = errno;
    }
  } else {
    error = errno;
  }
  if (written) return;
  if (_failedWrites++ == 0)
    Log::Error("Analytics: cannot append to " + _path.string() + ": " + std::strerror(error) +
               " (further failures are not logged)");
}

}  // namespace Engine::Services
