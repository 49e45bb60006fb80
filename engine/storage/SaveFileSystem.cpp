/*
 * Carries out each step of a save with one or two POSIX or C library calls and keeps no state, so
 * checking results and ordering the steps is up to the caller.
 */
#include "engine/storage/SaveFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

namespace Engine {

std::FILE* SaveFileSystem::Open(const std::filesystem::path& path) {
  // Never through a link someone left under the temporary's name: it would write outside the
  // save folder.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  // When fdopen fails the descriptor still belongs to this function and would leak.
  if (!file) ::close(fd);
  return file;
}

std::size_t SaveFileSystem::Write(std::FILE* file, const void* data, std::size_t size) {
  return std::fwrite(data, 1, size, file);
}

int SaveFileSystem::Flush(std::FILE* file) { return std::fflush(file); }

// fsync covers only what the kernel already has, so Flush must come first.
int SaveFileSystem::Sync(std::FILE* file) { return ::fsync(::fileno(file)); }

int SaveFileSystem::Close(std::FILE* file) { return std::fclose(file); }

int SaveFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str());
}

int SaveFileSystem::OpenFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which open would reject with ENOENT.
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int SaveFileSystem::SyncFolder(int folder) { return ::fsync(folder); }

int SaveFileSystem::CloseFolder(int folder) { return ::close(folder); }

SaveFileSystem& SaveFileSystem::Real() {
  static SaveFileSystem real;
  return real;
}

}  // namespace Engine
