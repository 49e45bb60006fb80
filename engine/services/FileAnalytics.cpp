#include "engine/services/FileAnalytics.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/core/Log.h"

namespace Engine::Services {

namespace {

// "2026-12-24T12:00:00Z" into `text`.
void UtcNowIso8601(char (&text)[32]) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
}

}  // namespace

FileAnalytics::FileAnalytics(std::filesystem::path saveFolder) : _path(std::move(saveFolder) / kFileName) {}

void FileAnalytics::LevelCompleted(int level, int score) { Append("level_completed", level, score); }

void FileAnalytics::LevelFailed(int level, int score) { Append("level_failed", level, score); }

void FileAnalytics::Append(std::string_view event, int level, int score) {
  // One JSON object a line, members in the documented order. The event names are the
  // service's own words, never outside text, so they need no escaping. Formatted on the
  // stack: a report is made in the very frame a level ends.
  char time[32];
  UtcNowIso8601(time);
  char text[192];
  const int length =
      std::snprintf(text, sizeof text, "{\"event\":\"%.*s\",\"level\":%d,\"score\":%d,\"time\":\"%s\"}\n",
                    static_cast<int>(event.size()), event.data(), level, score, time);
  const std::size_t size = length > 0 ? std::min(static_cast<std::size_t>(length), sizeof text - 1) : 0;

  // Append mode: an existing file (an earlier run's reports) is never truncated.
  std::FILE* file = std::fopen(_path.c_str(), "ab");
  bool written = false;
  int error = 0;
  if (file) {
    written = std::fwrite(text, 1, size, file) == size && std::fflush(file) == 0;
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
