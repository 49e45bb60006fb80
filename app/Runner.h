#pragma once
// Runs Rappel: sets up the platform (window, audio, save folder, services), loads the scene
// and drives the frame loop until the player quits or the requested frames have run.
#include "app/Options.h"

namespace App {

enum ExitStatus {
  kExitOk = 0,
  kExitFailure = 1,  // a platform failure (no window, a screenshot that could not be written)
  kExitBadData = 2,  // an authored file, a script or a recording could not be loaded
};

int Run(const Options& options);

}  // namespace App
