#pragma once
// Text under text keys, kept in memory and written to one JSON file on Save().
//
// The file is one JSON object of string -> string, keys sorted, so the output is stable.
// Save() replaces it atomically (a temporary file of this process, fsync, rename, fsync of
// the folder): a crash at any moment leaves either the old or the new file whole. A file that
// cannot be read is logged, moved aside to "<file>.unreadable-<UTC timestamp>" (never
// overwritten, never deleted) and the store starts empty.
//
// One copy of the game owns a save folder at a time: the store locks it (SaveFolderLock) when
// it loads, or at its first save when the folder does not exist yet. A store that finds the
// folder locked by another process, or cannot make the lock file at all (a link, a folder or
// a pipe in its place), still reads the file but never writes: its saves fail with that
// reason. The owner removes temporary files that a killed run left behind.
//
// Nothing the store writes follows a symbolic link, and a file larger than any save
// (1 MiB) is moved aside unread.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace Engine {

class SaveFileSystem;
class SaveFolderLock;

class KeyValueStore {
 public:
  // Loads `file` at once; a missing file is an empty store. Saves go through `files` (tests
  // fail single steps of a save there).
  explicit KeyValueStore(std::filesystem::path file);
  KeyValueStore(std::filesystem::path file, SaveFileSystem& files);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  bool HasKey(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view fallback) const;
  void SetString(std::string key, std::string value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every entry to File(). False when it could not: the reason is logged with the path,
  // kept in LastSaveError() and raised through saveFailed; the old file is then untouched, or
  // (when only making the rename durable failed) already the new one. Every failed save is
  // tried again in full by the next. A save that would write the bytes the file already holds
  // does nothing and succeeds. Also false, every time, when a file found at load could be
  // neither read nor moved aside (saving would destroy what is there) and when another copy
  // of the game owns the folder.
  bool Save();
  // Raised after Save() put a new file in place (never when it failed): the cue for a
  // platform whose files only last once carried somewhere else (the browser's IndexedDB).
  Event<> onSaved;

  // Why the last Save() failed; empty after one that succeeded (or before any).
  const std::string& LastSaveError() const { return _lastSaveError; }
  // Raised by every failed Save(), with LastSaveError(): what the game tells the player.
  Event<const std::string&> saveFailed;

  // Another process held the folder's lock: this store never writes.
  bool InUseElsewhere() const { return _inUseElsewhere; }

  const std::filesystem::path& File() const { return _file; }
  // Copies the file as it is now on disk to "<file>.unreadable-<UTC timestamp>" before a save
  // replaces it, when one of its values cannot be used (`reason` goes to the log): the
  // player's data then survives the next save. Returns the copy, or empty when there is no
  // file or this copy of the game does not own the folder.
  std::filesystem::path KeepCopyAside(std::string_view reason);
  // Where an unreadable file was moved at load; empty when nothing was moved.
  const std::filesystem::path& MovedAsideFile() const { return _movedAside; }
  std::size_t Size() const { return _entries.size(); }

  using Entries = std::map<std::string, std::string, std::less<>>;
  // The entries of a save file's text, or nullopt with `reason` set (what the log says when
  // the file is moved aside).
  static std::optional<Entries> Parse(std::string_view text, std::string& reason);

 private:
  void LoadFile();
  void MoveAside(std::string_view reason);
  std::filesystem::path FreeAsideName() const;
  // Takes the folder's lock if nobody has tried yet; false when another process holds it.
  bool Lock();
  void RemoveStaleTemporaries() const;
  // Writes `text` over File(); false with `error` set.
  bool Replace(const std::string& text, std::string& error);
  bool Fail(std::string message);
  bool FailNotOwner();

  std::filesystem::path _file;
  SaveFileSystem& _files;
  std::unique_ptr<SaveFolderLock> _lock;
  bool _inUseElsewhere = false;
  bool _withoutLock = false;  // the lock file could not be made: writes nothing either
  std::filesystem::path _movedAside;
  bool _saveBlocked = false;           // an unreadable file could not be moved aside
  std::optional<std::string> _onDisk;  // the file's bytes, when known to be durable
  std::string _lastSaveError;
  Entries _entries;
};

}  // namespace Engine
