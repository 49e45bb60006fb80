#pragma once
// The file-system calls one save is made of, in the order the store makes them. The store
// goes through this seam so that tests can fail any single step (a full disk on the write, an
// I/O error on the folder's fsync) and check that nothing is lost; the game uses Real().
//
// Each call reports failure as the C library does (null, a short count, or -1) with errno set.
#include <cstddef>
#include <cstdio>
#include <filesystem>

namespace Engine {

class SaveFileSystem {
 public:
  virtual ~SaveFileSystem() = default;

  // The temporary file, created empty (or truncated) for writing.
  virtual std::FILE* Open(const std::filesystem::path& path);
  // Bytes accepted; fewer than `size` is a failure (a full disk).
  virtual std::size_t Write(std::FILE* file, const void* data, std::size_t size);
  // The C library's buffer to the kernel.
  virtual int Flush(std::FILE* file);
  // The kernel's copy to the disk.
  virtual int Sync(std::FILE* file);
  // Always releases `file`, even when it reports an error (a late write error).
  virtual int Close(std::FILE* file);
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // A descriptor of the folder, to make the rename durable; -1 on failure.
  virtual int OpenFolder(const std::filesystem::path& folder);
  virtual int SyncFolder(int folder);
  virtual int CloseFolder(int folder);

  // The plain system calls.
  static SaveFileSystem& Real();
};

}  // namespace Engine
