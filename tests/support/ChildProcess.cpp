/*
 * Starts a program with posix_spawn, then polls for its end and kills it at a deadline. The pid
 * alone links the two steps, and the wait also reaps the child.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace Test {

namespace {

// The pointers alias the strings' buffers, so `texts` must outlive them unchanged; two strings
// give three pointers.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t SpawnWithErrorsTo(std::vector<std::string> arguments, const std::vector<std::string>* environment,
                        const std::filesystem::path& errors) {
  std::vector<char*> argv = NullTerminated(arguments);
  std::vector<std::string> environmentCopy = environment ? *environment : std::vector<std::string>{};
  std::vector<char*> envp = NullTerminated(environmentCopy);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  // The result is an error number, 0 on success; argv[0] is not searched for in PATH.
  const int failed =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

std::optional<int> WaitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  pid_t done = 0;
  // Polling before checking the clock still reports a child that ended before a deadline already
  // past.
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done != 0) return status;
  kill(pid, SIGKILL);
  // Reaps the killed child, which would otherwise stay a zombie.
  waitpid(pid, &status, 0);
  return std::nullopt;
}

}  // namespace Test
