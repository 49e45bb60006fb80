#pragma once
// The engine's error and developer log. Messages go to stderr by default; tests install a
// LogCapture to read them back.
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Log {
 public:
  // Where time goes and other developer detail; off unless asked for (RAPPEL_LOG=debug).
  static void Debug(std::string_view message);
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Info lines are noisy in tests and benchmarks; the executable turns them on.
  static void SetInfoEnabled(bool enabled);
  static void SetDebugEnabled(bool enabled);
  static bool DebugEnabled();
};

// Captures every message written while it lives (nested captures: the innermost wins).
// Captured messages are not printed.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return _entries; }
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { _entries.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> _entries;
  LogCapture* _previous = nullptr;
};

}  // namespace Engine
