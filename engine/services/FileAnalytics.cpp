#include "engine/services/FileAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool FileAnalytics::AppendLine(std::string_view line, std::string& problem) const {
  // Append mode: an existing file (an earlier run's reports) is never truncated. Never through
  // a link (the events would land in its target, outside the save folder), and never into a
  // pipe or a device: opening one for writing can wait for ever, in the frame a level ends.
  // They are refused without opening them; O_NONBLOCK and the check of what was opened
  // cover one put there in between.
  struct stat info {};
  if (::lstat(_path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    problem = S_ISLNK(info.st_mode) ? "it is a symbolic link, not followed" : "not a regular file";
    return false;
  }
  const int fd =
      ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    problem = errno == ELOOP ? "it is a symbolic link, not followed" : std::strerror(errno);
    return false;
  }
  bool written = false;
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (errno = 0; ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    problem = errno == 0 ? "short write" : std::strerror(errno);
  } else {
    written = true;
  }
  if (::close(fd) != 0 && written) {
    problem = std::strerror(errno);
    written = false;
  }
  return written;
}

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

  std::string problem;
  const bool written = AppendLine(std::string_view(text, size), problem);
  if (written) return;
  if (_failedWrites++ == 0)
    Log::Error("Analytics: cannot append to " + _path.string() + ": " + problem +
               " (further failures are not logged)");
}

}  // namespace Engine::Services
