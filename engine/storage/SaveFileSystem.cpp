/*
 * Forwards each step of a save to the matching C library or system call, which leaves its own
 * result and errno for the caller. File data goes through a buffered FILE, while the folder needs
 * a bare descriptor for fsync.
 */
#include "engine/storage/SaveFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

namespace Engine {

std::FILE* SaveFileSystem::Open(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wb"); }

std::size_t SaveFileSystem::Write(std::FILE* file, const void* data, std::size_t size) {
  return std::fwrite(data, 1, size, file);
}

int SaveFileSystem::Flush(std::FILE* file) { return std::fflush(file); }

// Reaches only what the kernel already has, so Flush must come first or bytes still in the FILE
// buffer are missed.
int SaveFileSystem::Sync(std::FILE* file) { return ::fsync(::fileno(file)); }

int SaveFileSystem::Close(std::FILE* file) { return std::fclose(file); }

int SaveFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str());
}

int SaveFileSystem::OpenFolder(const std::filesystem::path& folder) {
  // An empty path, as a bare file name's parent gives, means the current folder; open("") would
  // fail.
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int SaveFileSystem::SyncFolder(int folder) { return ::fsync(folder); }

int SaveFileSystem::CloseFolder(int folder) { return ::close(folder); }

SaveFileSystem& SaveFileSystem::Real() {
  static SaveFileSystem real;
  return real;
}

}  // namespace Engine
