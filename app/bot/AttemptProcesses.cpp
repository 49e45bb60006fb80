/*
 * Plays bot attempts in forked child processes, at most `jobs` at a time, and gathers the results
 * in the order of the request. Each child plays one attempt and writes one JSON line to its pipe:
 * a result, or an error with its status. The parent polls the pipes, takes end of file as the sign
 * to reap a child, and decodes the line into the slot of that attempt. The first failure kills and
 * reaps the remaining children and ends the whole call.
 */
#include "app/bot/AttemptProcesses.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Runner.h"

namespace App::Bot {

namespace {

// A result crosses the pipe as one line of JSON. Floats go through double and back
// unchanged, so the parent holds the very numbers the child measured.
std::string Encode(const AttemptResult& r) {
  const nlohmann::json json = {
      {"level", r.level},     {"skill", r.skill},          {"seed", r.seed},   {"won", r.won},
      {"winTime", r.winTime}, {"stoppedBy", r.stoppedBy},  {"floor", r.floor}, {"frames", r.frames},
      {"set", r.set},         {"levelInSet", r.levelInSet}};
  return json.dump() + "\n";
}

// An "error" key means the child reported a failed attempt, and its own status is passed on.
// Missing keys and wrong types throw and come back as kExitFailure, by which time `r` may be
// partly filled.
bool Decode(const std::string& text, AttemptResult& r, std::string& error, int& status) {
  try {
    const nlohmann::json json = nlohmann::json::parse(text);
    if (json.contains("error")) {
      error = json.at("error").get<std::string>();
      status = json.at("status").get<int>();
      return false;
    }
    r.level = json.at("level").get<int>();
    r.skill = json.at("skill").get<std::string>();
    r.seed = json.at("seed").get<std::uint64_t>();
    r.won = json.at("won").get<bool>();
    r.winTime = json.at("winTime").get<float>();
    r.stoppedBy = json.at("stoppedBy").get<std::string>();
    r.floor = json.at("floor").get<int>();
    r.frames = json.at("frames").get<long>();
    r.set = json.at("set").get<std::string>();
    r.levelInSet = json.at("levelInSet").get<int>();
    return true;
  } catch (const std::exception& e) {
    error = std::string("unreadable answer (") + e.what() + ")";
    status = kExitFailure;
    return false;
  }
}

// A pipe can take fewer bytes than offered, so the rest goes out in further rounds. An error other
// than EINTR ends the writing, and the parent then finds no closing newline.
void WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

// The child's whole life: play, answer, leave without running this process's exit handlers
// (they belong to the parent). Each attempt saves into a folder of its own below the given
// one, removed afterwards: the game locks its save folder against a second copy.
[[noreturn]] void PlayInChild(AttemptOptions attempt, std::size_t index, int answer,
                              const Session::PrepareAssets& prepare) {
  // The pid keeps the children of separate runs apart: process 4321 playing index 3 saves in
  // "attempt-4321-3".
  const std::filesystem::path saves =
      std::filesystem::path(attempt.base.saveDir.empty() ? std::filesystem::temp_directory_path().string()
                                                         : attempt.base.saveDir) /
      ("attempt-" + std::to_string(::getpid()) + "-" + std::to_string(index));
  attempt.base.saveDir = saves.string();
  AttemptResult result;
  std::string error;
  int status = kExitOk;
  const bool played = PlayAttempt(attempt, result, error, status, prepare);
  std::error_code ignored;
  std::filesystem::remove_all(saves, ignored);
  if (played)
    WriteAll(answer, Encode(result));
  else
    WriteAll(answer, nlohmann::json({{"error", error}, {"status", status}}).dump() + "\n");
  ::close(answer);
  ::_exit(0);
}

struct Running {
  // Place in both `attempts` and `results`, since children finish in any order.
  std::size_t index;
  pid_t pid;
  // The parent's read end of the pipe, to be closed when the entry is dropped.
  int fd;
  std::string answer;
};

std::string Named(const AttemptOptions& attempt) {
  return "the " + attempt.skill.name + " attempt at level " + std::to_string(attempt.level) + " seed " +
         std::to_string(attempt.seed);
}

std::string Ending(int waitStatus) {
  if (WIFSIGNALED(waitStatus)) return "died of signal " + std::to_string(WTERMSIG(waitStatus));
  if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) != 0)
    return "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  return "ended without an answer";
}

// SIGKILL cannot be caught, so waitpid does not wait for an attempt to play out, and it leaves no
// zombie behind.
void StopAll(std::vector<Running>& running) {
  for (Running& r : running) {
    ::kill(r.pid, SIGKILL);
    ::close(r.fd);
    int ignored = 0;
    ::waitpid(r.pid, &ignored, 0);
  }
  running.clear();
}

}  // namespace

int AttemptProcesses::AvailableCores() {
#ifdef __linux__  // the browser build has no affinity mask (and never plays reports)
  // The mask counts the cores this process may run on: pinned to 2 of 16, it gives 2.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

bool AttemptProcesses::PlayAll(const std::vector<AttemptOptions>& attempts, int jobs,
                               std::vector<AttemptResult>& results, std::string& error, int& status,
                               const Finished& finished, const Session::PrepareAssets& prepare) {
  results.assign(attempts.size(), AttemptResult{});
  jobs = std::max(1, jobs);
  std::vector<Running> running;
  std::size_t next = 0;
  // Buffered output would be written once by every child as well.
  std::fflush(stdout);
  std::fflush(stderr);
  while (next < attempts.size() || !running.empty()) {
    // Tops up before each wait: with 5 attempts and 2 jobs, 0 and 1 start at once, and 2 starts
    // when either ends.
    while (next < attempts.size() && static_cast<int>(running.size()) < jobs) {
      int pipeEnds[2];
      if (::pipe(pipeEnds) != 0) {
        StopAll(running);
        error = "could not open a pipe to a report process";
        status = kExitFailure;
        return false;
      }
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(pipeEnds[0]);
        // fork also copied the read ends of the other children's pipes, which only the parent
        // reads.
        for (const Running& other : running) ::close(other.fd);
        PlayInChild(attempts[next], next, pipeEnds[1], prepare);
      }
      ::close(pipeEnds[1]);
      // The parent's write end had to be closed first: while a copy stays open, the read below
      // never reaches end of file, and later children would inherit it.
      if (pid < 0) {
        ::close(pipeEnds[0]);
        StopAll(running);
        error = "could not start a report process";
        status = kExitFailure;
        return false;
      }
      running.push_back({next, pid, pipeEnds[0], {}});
      ++next;
    }
    std::vector<pollfd> polls;
    for (const Running& r : running) polls.push_back({r.fd, POLLIN, 0});
    // Waits without a timeout. After EINTR `revents` still holds the 0 set above, so the loop
    // below skips each entry and the outer loop polls again.
    if (::poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) {
      StopAll(running);
      error = "could not wait for the report processes";
      status = kExitFailure;
      return false;
    }
    // Goes backwards because erasing entry i shifts those after it, while polls[j] still matches
    // running[j] for every j below i.
    for (std::size_t i = polls.size(); i-- > 0;) {
      if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Running& r = running[i];
      char buffer[4096];
      // One read per wake-up, as a second could block; a longer answer builds up over several
      // rounds.
      const ssize_t n = ::read(r.fd, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        r.answer.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // End of the answer: the child has closed its end and is leaving.
      ::close(r.fd);
      int waitStatus = 0;
      ::waitpid(r.pid, &waitStatus, 0);
      // A copy, because erase invalidates `r`. The entry leaves `running` before any StopAll,
      // which would otherwise close and reap this child a second time.
      const Running done = r;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      const AttemptOptions& attempt = attempts[done.index];
      // The newline is the last byte a child writes, so an answer without it was cut short.
      if (done.answer.empty() || done.answer.back() != '\n') {
        StopAll(running);
        error = Named(attempt) + " " + Ending(waitStatus);
        status = kExitFailure;
        return false;
      }
      if (!Decode(done.answer, results[done.index], error, status)) {
        StopAll(running);
        // Only kExitFailure messages gain the attempt's name; with another status the child's
        // message passes unchanged.
        if (status == kExitFailure) error = Named(attempt) + ": " + error;
        return false;
      }
      // Called in order of finishing, with results[done.index] already filled.
      if (finished) finished(done.index);
    }
  }
  return true;
}

}  // namespace App::Bot
