/*
 * Sends every message through Write, which drops it, hands it to the current capture or prints it
 * to stderr. The capture pointer and the two switches are state shared by the whole program.
 * Captures form a stack: each keeps the one it replaced and puts it back when it dies.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace Engine {
namespace {
LogCapture* g_capture = nullptr;
bool g_infoEnabled = false;
bool g_debugEnabled = false;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
}  // namespace

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }
void Log::SetInfoEnabled(bool enabled) { g_infoEnabled = enabled; }
void Log::SetDebugEnabled(bool enabled) { g_debugEnabled = enabled; }
bool Log::DebugEnabled() { return g_debugEnabled; }

void Log::Write(LogLevel level, std::string_view message) {
  // Debug lines that are off are not captured either: a test sees them only if it turns
  // them on.
  if (level == LogLevel::Debug && !g_debugEnabled) return;
  // This comes before the Info check, so a capture receives Info lines even while their printing
  // is off.
  if (g_capture) {
    g_capture->_entries.push_back({level, std::string(message)});
    return;
  }
  if (level == LogLevel::Info && !g_infoEnabled) return;
  // A string_view need not end in a null byte, so the explicit length bounds what is printed.
  std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
}

// Restoring _previous is right only if captures die in reverse order of creation, as nested locals
// do.
LogCapture::LogCapture() : _previous(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = _previous; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  // An empty fragment is found in every message, so it asks whether there is an entry at that
  // level.
  for (const auto& entry : _entries)
    if (entry.level == level && entry.message.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int count = 0;
  for (const auto& entry : _entries) count += entry.level == level ? 1 : 0;
  return count;
}

}  // namespace Engine
