#include "engine/storage/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine {

SaveFolderLock::SaveFolderLock(std::filesystem::path lockFile) {
  // The lock file is written (the holder's pid): a link in its place would have the game
  // empty a file outside the folder, and a pipe would take the pid for nobody. Neither is
  // opened through.
  _fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (_fd < 0) {
    _detail = errno == ELOOP ? lockFile.string() + " is a symbolic link, not followed" : std::strerror(errno);
    return;
  }
  struct stat info {};
  if (::fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    _detail = lockFile.string() + " is not a regular file";
    ::close(_fd);
    _fd = -1;
    return;
  }
  if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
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
#ifdef __EMSCRIPTEN__
  // Each browser tab has a file system of its own, where flock always succeeds; tabs of one
  // site share the save in IndexedDB. The page takes a Web Lock for the saves before the game
  // starts (app/web/pre.js) and says here whether this tab got it.
  // The formatter would split the JavaScript's === apart.
  // clang-format off
  if (EM_ASM_INT({ return Module['rappelOwnsSaves'] === false ? 0 : 1; }) == 0) {
    // clang-format on
    _state = State::HeldElsewhere;
    _detail = "another tab or window of this page";
    ::close(_fd);
    _fd = -1;
    return;
  }
#endif
  _state = State::Held;
  // Who holds it, for the message a second copy gives; the lock does not depend on it.
  const std::string pid = std::to_string(::getpid());
  [[maybe_unused]] const bool noted = ::ftruncate(_fd, 0) == 0 && ::pwrite(_fd, pid.data(), pid.size(), 0) ==
                                                                      static_cast<ssize_t>(pid.size());
}

SaveFolderLock::~SaveFolderLock() {
  if (_fd >= 0) ::close(_fd);
}

}  // namespace Engine
