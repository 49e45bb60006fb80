#pragma once
// Plays many bot attempts, each in a process of its own forked from this one, several at a
// time. A fresh process per attempt means no attempt can see what another left behind in
// the process (caches, pools, the random source), so a result is the same however many
// processes play and in whatever order they finish: `--jobs 1` and `--jobs 15` write the
// same report.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "app/bot/BotAttempt.h"

namespace App::Bot {

class AttemptProcesses {
 public:
  // Called in this process as each attempt's result arrives (any order).
  using Finished = std::function<void(std::size_t index)>;

  // Plays `attempts` on up to `jobs` processes at once; `results` matches `attempts` by
  // index. False, with `error` and the exit status, when an attempt cannot start, or when a
  // process dies or answers nonsense (its level and seed are named); the processes still
  // running are then stopped.
  static bool PlayAll(const std::vector<AttemptOptions>& attempts, int jobs,
                      std::vector<AttemptResult>& results, std::string& error, int& status,
                      const Finished& finished = {}, const Session::PrepareAssets& prepare = {});

  // The processors this process may run on (what `taskset` leaves it), at least 1.
  static int AvailableCores();
};

}  // namespace App::Bot
