#pragma once
// A program a test starts beside itself (the game, run as a player would run it): its
// standard output dropped, its standard error kept in a file for the test to read. Tables of
// cases start all their programs first and then wait for each, so they run at once.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Test {

// Starts `arguments` (the program's path first) with `environment` (null: this process's
// own). Returns the child's pid, or -1 when it could not be started.
pid_t SpawnWithErrorsTo(std::vector<std::string> arguments, const std::vector<std::string>* environment,
                        const std::filesystem::path& errors);

// The child's wait status once it ends; nullopt when it is still running at `deadline` (a
// hang), after killing it.
std::optional<int> WaitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline);

}  // namespace Test
