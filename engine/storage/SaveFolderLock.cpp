/*
 * Tries a non-blocking flock once in the constructor and keeps the descriptor open only when it
 * succeeds, so closing it in the destructor releases the lock. The file's text is the holder's pid
 * and serves messages alone.
 */
#include "engine/storage/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

SaveFolderLock::SaveFolderLock(std::filesystem::path lockFile) {
  // No O_TRUNC here: a second process must not wipe the holder's pid before reading it.
  _fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (_fd < 0) {
    _detail = std::strerror(errno);
    return;
  }
  if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since later calls may overwrite errno.
    const int error = errno;
    if (error == EWOULDBLOCK) {
      _state = State::HeldElsewhere;
      char pid[32] = {};
      const ssize_t length = ::pread(_fd, pid, sizeof pid - 1, 0);
      _detail =
          length > 0 ? "process " + std::string(pid, static_cast<std::size_t>(length)) : "another process";
    } else {
      _detail = std::strerror(error);
    }
    ::close(_fd);
    _fd = -1;
    return;
  }
  _state = State::Held;
  // Who holds it, for the message a second copy gives; the lock does not depend on it.
  const std::string pid = std::to_string(::getpid());
  // Without the truncation a shorter pid would keep old digits: 97 written over 4242 would read
  // 9742.
  [[maybe_unused]] const bool noted = ::ftruncate(_fd, 0) == 0 && ::pwrite(_fd, pid.data(), pid.size(), 0) ==
                                                                      static_cast<ssize_t>(pid.size());
}

SaveFolderLock::~SaveFolderLock() {
  if (_fd >= 0) ::close(_fd);
}

}  // namespace Engine
