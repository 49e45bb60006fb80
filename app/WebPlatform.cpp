#include "app/WebPlatform.h"

#include <emscripten.h>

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

}  // namespace App::Web
