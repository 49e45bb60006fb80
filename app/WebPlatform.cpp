#include "app/WebPlatform.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "app/Runner.h"
#include "app/Session.h"

namespace App::Web {

namespace {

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
