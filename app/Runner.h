#pragma once
// Runs Rappel: sets up the platform (window, audio, save folder, services), loads the scene
// and drives the frame loop until the player quits or the requested frames have run.
#include "app/Options.h"

namespace App {

class Session;

enum ExitStatus {
  kExitOk = 0,
  kExitFailure = 1,  // a platform failure (no window, a screenshot that could not be written)
  kExitBadData = 2,  // an authored file, a script or a recording could not be loaded
};

// On the desktop, returns once the run is over. In the browser the page's frame callback
// drives the run, so it returns as soon as the first frame is scheduled (kExitOk), or at once
// with the failure when the run cannot start.
int Run(const Options& options);

// The two halves of a run's frame loop, for whatever drives it: one frame, false once the
// run is over (an asset loaded during play that fails ends it, `status` kExitBadData);
// then the end of the run, with its exit status (`status` unless finishing fails). Errors
// are printed.
bool StepRun(Session& session, int& status);
int EndRun(Session& session, int status);

}  // namespace App
