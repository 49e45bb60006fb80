#pragma once
// An exclusive lock on a save folder, held while the object lives, so that two copies of the
// game on one folder never write the same save file (the second would replace the first's
// progress with what it loaded before, or both would race on the file). The lock is flock(2)
// on a lock file that stays in the folder; the system releases it when the process ends,
// however it ends, so a killed game never leaves the folder locked.
#include <filesystem>
#include <string>

namespace Engine {

class SaveFolderLock {
 public:
  enum class State {
    Held,           // ours until destruction
    HeldElsewhere,  // another process has it
    Unavailable,    // no lock file could be made (a read-only or missing folder, a folder,
                    // link or pipe in its place): nobody can tell who owns the folder
  };

  // Tries once, without waiting.
  explicit SaveFolderLock(std::filesystem::path lockFile);
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  State GetState() const { return _state; }
  // Who holds it ("process 4242") or why there is none (the system's reason).
  const std::string& Detail() const { return _detail; }

 private:
  int _fd = -1;
  State _state = State::Unavailable;
  std::string _detail;
};

}  // namespace Engine
