#include "app/WebPlatform.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Runner.h"
#include "app/Session.h"
#include "engine/services/ControllerHaptics.h"

// Vibrates the pattern (milliseconds on, off, on, ...; trailing zeros dropped) where the
// browser can; a page without the Vibration API, or one that refuses it (no touch yet), feels
// nothing.
// The bodies below are JavaScript, which clang-format would mangle (it splits `===`).
// clang-format off
EM_JS(void, rappel_vibrate, (int on1, int off1, int on2, int off2, int on3), {
  if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return;
  const pattern = [on1, off1, on2, off2, on3];
  while (pattern.length > 1 && pattern[pattern.length - 1] === 0) pattern.pop();
  try {
    navigator.vibrate(pattern);
  } catch (e) {
  }
});

// The browser's preferred languages, one a line, written into `out` (at most `size` bytes,
// NUL included); returns the bytes the whole list needs.
EM_JS(int, rappel_languages, (char* out, int size), {
  if (typeof navigator === 'undefined') return 0;
  const list = navigator.languages && navigator.languages.length
                   ? navigator.languages
                   : (navigator.language ? [navigator.language] : []);
  const text = list.join('\n');
  stringToUTF8(text, out, size);
  return lengthBytesUTF8(text) + 1;
});
// clang-format on

namespace App::Web {

namespace {

using Engine::Services::ImpactStyle;
using Engine::Services::NotificationType;

// Milliseconds on and off; the patterns follow the controller's pulses: a light tick, a
// heavy thump, notifications as two or three beats so they read as a pattern.
struct VibrationPattern {
  int on1 = 0, off1 = 0, on2 = 0, off2 = 0, on3 = 0;
};

VibrationPattern PatternFor(ImpactStyle style) {
  switch (style) {
    case ImpactStyle::Light:
      return {12};
    case ImpactStyle::Medium:
      return {25};
    case ImpactStyle::Heavy:
      return {45};
  }
  return {};
}

VibrationPattern PatternFor(NotificationType type) {
  switch (type) {
    case NotificationType::Success:
      return {20, 60, 35};
    case NotificationType::Warning:
      return {40, 80, 40};
    case NotificationType::Error:
      return {50, 50, 50, 50, 50};
  }
  return {};
}

class BrowserHaptics final : public Engine::Services::Haptics {
 public:
  void Impact(ImpactStyle style) override {
    Vibrate(PatternFor(style));
    _gamepad.Impact(style);
  }
  void Notification(NotificationType type) override {
    Vibrate(PatternFor(type));
    _gamepad.Notification(type);
  }

 private:
  static void Vibrate(const VibrationPattern& p) { rappel_vibrate(p.on1, p.off1, p.on2, p.off2, p.on3); }

  Engine::Services::ControllerHaptics _gamepad;
};

// The run the browser is driving; one per page.
std::unique_ptr<Session> s_session;
int s_status = kExitOk;

void Frame() {
  const double start = emscripten_get_now();
  const bool running = StepRun(*s_session, s_status);
  if (running) {
    EM_ASM({ Module['rappelFrame']($0); }, emscripten_get_now() - start);
    return;
  }
  emscripten_cancel_main_loop();
  const int status = EndRun(*s_session, s_status);
  s_session.reset();
  EM_ASM({ Module['rappelEnded']($0); }, status);
}

class PersistingAnalytics final : public Engine::Services::Analytics {
 public:
  explicit PersistingAnalytics(std::unique_ptr<Analytics> analytics) : _analytics(std::move(analytics)) {}
  void LevelCompleted(int level, int score) override {
    _analytics->LevelCompleted(level, score);
    PersistSaves();
  }
  void LevelFailed(int level, int score) override {
    _analytics->LevelFailed(level, score);
    PersistSaves();
  }

 private:
  std::unique_ptr<Analytics> _analytics;
};

}  // namespace

void HostRun(std::unique_ptr<Session> session) {
  s_session = std::move(session);
  s_status = kExitOk;
  // 0 frames per second: requestAnimationFrame's pace, the display's own. Not simulating an
  // endless loop lets main() return normally.
  emscripten_set_main_loop(Frame, 0, false);
}

void PersistSaves() {
  EM_ASM({ Module['rappelPersistSaves'](); });
}

std::unique_ptr<Engine::Services::Analytics> PersistAfterEachReport(
    std::unique_ptr<Engine::Services::Analytics> analytics) {
  return std::make_unique<PersistingAnalytics>(std::move(analytics));
}

std::unique_ptr<Engine::Services::Haptics> MakeHaptics() { return std::make_unique<BrowserHaptics>(); }

std::vector<std::string> PreferredLanguages() {
  char buffer[512];
  rappel_languages(buffer, static_cast<int>(sizeof buffer));
  std::vector<std::string> languages;
  std::string_view text(buffer);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end != 0) languages.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return languages;
}

}  // namespace App::Web

// For the page and its tests (Module.rappelSavedValue): the text the running game keeps
// under `key` in its store, what it read from the save at start plus what it changed since;
// null when the key is missing or no run is going. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rappel_saved_value(const char* key) {
  static std::string value;
  if (!App::Web::s_session || !key) return nullptr;
  std::optional<std::string> found = App::Web::s_session->GetPlatform().store->GetString(key);
  if (!found) return nullptr;
  value = std::move(*found);
  return value.c_str();
}
