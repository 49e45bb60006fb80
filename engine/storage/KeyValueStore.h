#pragma once
// Text under text keys, kept in memory and written to one JSON file on Save().
//
// The file is one JSON object of string -> string, keys sorted, so the output is stable.
// Save() replaces it atomically (temporary file, fsync, rename, fsync of the folder): a crash
// at any moment leaves either the old or the new file whole. A file that cannot be read is
// logged, moved aside to "<file>.unreadable-<UTC timestamp>" (never overwritten, never
// deleted) and the store starts empty.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace Engine {

class KeyValueStore {
 public:
  // Loads `file` at once; a missing file is an empty store.
  explicit KeyValueStore(std::filesystem::path file);

  bool HasKey(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view fallback) const;
  void SetString(std::string key, std::string value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every entry to File(). False (and an error logged with the path and the system's
  // reason) when it could not; the old file is then untouched. Also false when a file found
  // at load could be neither read nor moved aside (a folder in its place, no permission):
  // saving would destroy what is there.
  bool Save();
  // Raised after Save() put a new file in place (never when it failed): the cue for a
  // platform whose files only last once carried somewhere else (the browser's IndexedDB).
  Event<> onSaved;

  const std::filesystem::path& File() const { return _file; }
  // Where an unreadable file was moved at load; empty when nothing was moved.
  const std::filesystem::path& MovedAsideFile() const { return _movedAside; }
  std::size_t Size() const { return _entries.size(); }

 private:
  void LoadFile();
  void MoveAside(std::string_view reason);

  std::filesystem::path _file;
  std::filesystem::path _movedAside;
  bool _saveBlocked = false;  // an unreadable file could not be moved aside
  std::map<std::string, std::string, std::less<>> _entries;
};

}  // namespace Engine
