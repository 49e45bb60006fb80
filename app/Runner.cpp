#include "app/Runner.h"

#include <cstdio>

#include "app/Session.h"
#include "app/bot/LevelReport.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Log.h"

namespace App {

namespace {
void PrintError(const std::string& message) { std::fprintf(stderr, "rappel: %s\n", message.c_str()); }
}  // namespace

int Run(const Options& options) {
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return kExitOk;
  }
  if (!options.report.empty()) return Bot::LevelReport::Run(options);
  Engine::Log::SetInfoEnabled(true);
  int status = kExitOk;
  std::string error;
  std::unique_ptr<Session> session = Session::Open(options, status, error);
  if (!session) {
    PrintError(error);
    return status;
  }
  try {
    while (session->Step()) {
    }
  } catch (const Engine::Assets::AssetError& e) {
    // Assets loaded on demand during play fail the same way as those loaded at start.
    PrintError(e.what());
    return kExitBadData;
  }
  status = session->Finish(error);
  if (status != kExitOk) PrintError(error);
  return status;
}

}  // namespace App
