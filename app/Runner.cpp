/*
 * Takes parsed options to an exit status: help and the level report return before a session
 * exists, otherwise one is opened, stepped until it ends and finished. The browser build gives the
 * session to the page's frame callback instead, which calls the same StepRun and EndRun.
 */
#include "app/Runner.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/Session.h"
#include "app/bot/LevelReport.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "app/WebPlatform.h"
#endif

namespace App {

namespace {
void PrintError(const std::string& message) { std::fprintf(stderr, "rappel: %s\n", message.c_str()); }
}  // namespace

bool StepRun(Session& session, int& status) {
  try {
    return session.Step();
  } catch (const Engine::Assets::AssetError& e) {
    // Assets loaded on demand during play fail the same way as those loaded at start.
    PrintError(e.what());
    status = kExitBadData;
    return false;
  }
}

int EndRun(Session& session, int status) {
  std::string error;
  const int finished = session.Finish(error);
  if (finished != kExitOk) PrintError(error);
  // The earlier failure wins: bad data during play (2) followed by an unwritable screenshot (1)
  // exits with 2, though both messages are printed.
  return status != kExitOk ? status : finished;
}

int Run(const Options& options) {
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return kExitOk;
  }
  if (!options.report.empty()) return Bot::LevelReport::Run(options);
  Engine::Log::SetInfoEnabled(true);
  // Read before the session opens, because StartupLog checks the debug switch as each phase ends.
  if (const char* level = std::getenv("RAPPEL_LOG"); level && std::string_view(level) == "debug")
    Engine::Log::SetDebugEnabled(true);
  int status = kExitOk;
  std::string error;
  std::unique_ptr<Session> session = Session::Open(options, status, error);
  if (!session) {
    PrintError(error);
    return status;
  }
#ifdef __EMSCRIPTEN__
  Web::HostRun(std::move(session));
  return kExitOk;
#else
  while (StepRun(*session, status)) {
  }
  return EndRun(*session, status);
#endif
}

}  // namespace App
