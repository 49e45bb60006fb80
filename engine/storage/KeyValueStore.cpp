#include "engine/storage/KeyValueStore.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveFileSystem.h"
#include "engine/storage/SaveFolderLock.h"

namespace Engine {

namespace {

std::string ErrnoText(int error) { return error == 0 ? "no reason given" : std::strerror(error); }

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path path = file;
  path += std::string(suffix);
  return path;
}

// Temporary files are "<file>.tmp-<pid>": two processes never write the same one. Older
// builds used "<file>.tmp", which the stale-file sweep removes too.
constexpr std::string_view kTemporarySuffix = ".tmp";

// The largest save file read (bytes). A save of the game is under a kilobyte.
constexpr std::uintmax_t kLargestFile = 1 << 20;

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file)
    : KeyValueStore(std::move(file), SaveFileSystem::Real()) {}

KeyValueStore::KeyValueStore(std::filesystem::path file, SaveFileSystem& files)
    : _file(std::move(file)), _files(files) {
  LoadFile();
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::Lock() {
  if (!_lock) {
    _lock = std::make_unique<SaveFolderLock>(WithSuffix(_file, ".lock"));
    switch (_lock->GetState()) {
      case SaveFolderLock::State::Held:
        break;
      case SaveFolderLock::State::HeldElsewhere:
        _inUseElsewhere = true;
        Log::Error("Save folder " + _file.parent_path().string() +
                   " is in use by another copy of the game (" + _lock->Detail() +
                   "): this copy runs without saving its progress");
        break;
      case SaveFolderLock::State::Unavailable:
        // Without the lock nobody can tell whether another copy writes here too; two copies
        // saving in turn lose the progress of one. So this one does as a second copy does.
        _withoutLock = true;
        Log::Error("Save file " + _file.string() + ": cannot lock its folder (" + _lock->Detail() +
                   "): this copy runs without saving its progress");
        break;
    }
  }
  return !_inUseElsewhere && !_withoutLock;
}

void KeyValueStore::RemoveStaleTemporaries() const {
  // Only the lock's owner may: another copy's temporary file may be in the middle of a save.
  if (!_lock || _lock->GetState() != SaveFolderLock::State::Held) return;
  const std::string prefix = _file.filename().string() + std::string(kTemporarySuffix);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(_file.parent_path().empty() ? "." : _file.parent_path(), ec),
       end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || (name.size() > prefix.size() && name[prefix.size()] != '-')) continue;
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError))
      Log::Info("Save file " + _file.string() + ": removed " + name + ", left by an interrupted save");
  }
}

void KeyValueStore::LoadFile() {
  std::error_code ec;
  const std::filesystem::path folder = _file.parent_path().empty() ? "." : _file.parent_path();
  if (std::filesystem::is_directory(folder, ec) && Lock()) RemoveStaleTemporaries();
  if (!std::filesystem::exists(_file, ec)) return;
  // Checked before opening: opening a pipe in its place would wait for ever.
  const bool regular = std::filesystem::is_regular_file(_file, ec);
  if (regular) {
    // Ours stay under a kilobyte; reading one of gigabytes would only end the game.
    const std::uintmax_t size = std::filesystem::file_size(_file, ec);
    if (!ec && size > kLargestFile) {
      MoveAside("it holds " + std::to_string(size) + " bytes, more than a save ever does (" +
                std::to_string(kLargestFile) + "); not read");
      return;
    }
  }
  std::ifstream in;
  if (regular) in.open(_file, std::ios::binary);
  if (!regular || !in) {
    // Present but not readable (permissions, a folder in its place): keep it where it is, as
    // moving it might fail the same way; Save() will report the problem.
    const std::string why = regular ? ErrnoText(errno) : std::string("not a regular file");
    Log::Error("Save file " + _file.string() + ": cannot be read: " + why +
               ". Starting empty; the file will not be overwritten.");
    _saveBlocked = true;
    return;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    Log::Error("Save file " + _file.string() + ": read failed: " + ErrnoText(errno) +
               ". Starting empty; the file will not be overwritten.");
    _saveBlocked = true;
    return;
  }
  std::string text = buffer.str();

  std::string reason;
  std::optional<Entries> entries = Parse(text, reason);
  if (!entries) {
    MoveAside(reason);
    return;
  }
  _entries = std::move(*entries);
  _onDisk = std::move(text);
}

std::optional<KeyValueStore::Entries> KeyValueStore::Parse(std::string_view text, std::string& reason) {
  JsonSyntaxError syntax;
  const std::optional<nlohmann::json> json = JsonReader::Parse(text, syntax);
  if (!json) {
    reason = (syntax.jsonPath.empty() ? "" : syntax.jsonPath + ": ") + syntax.Describe();
    return std::nullopt;
  }
  if (!json->is_object()) {
    reason = std::string("expected a JSON object of strings, found ") + json->type_name();
    return std::nullopt;
  }
  Entries entries;
  for (auto it = json->begin(); it != json->end(); ++it) {
    if (!it->is_string()) {
      reason = "the value of key \"" + it.key() + "\" is a " + it->type_name() + ", expected a string";
      return std::nullopt;
    }
    entries.emplace(it.key(), it->get<std::string>());
  }
  return entries;
}

void KeyValueStore::MoveAside(std::string_view reason) {
  if (_inUseElsewhere || _withoutLock) {
    // Its owner decides what happens to it.
    Log::Error("Save file " + _file.string() + ": unreadable (" + std::string(reason) + "); starting empty");
    return;
  }
  const std::filesystem::path aside = FreeAsideName();
  std::error_code ec;
  std::filesystem::rename(_file, aside, ec);
  if (ec) {
    Log::Error("Save file " + _file.string() + ": unreadable (" + std::string(reason) +
               "); could not move it aside to " + aside.string() + ": " + ec.message() +
               ". Starting empty; the file will not be overwritten.");
    // Saving over it would lose the player's data: make Save() refuse instead.
    _movedAside.clear();
    _saveBlocked = true;
    return;
  }
  _movedAside = aside;
  Log::Error("Save file " + _file.string() + ": unreadable (" + std::string(reason) + "); moved aside to " +
             aside.string() + ", starting empty");
}

std::filesystem::path KeyValueStore::FreeAsideName() const {
  std::filesystem::path aside = WithSuffix(_file, ".unreadable-" + UtcStamp());
  // Never overwrite an earlier copy put aside in the same second.
  std::error_code ec;
  for (int n = 1; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found;
       ++n)
    aside = WithSuffix(_file, ".unreadable-" + UtcStamp() + "-" + std::to_string(n));
  return aside;
}

std::filesystem::path KeyValueStore::KeepCopyAside(std::string_view reason) {
  std::error_code ec;
  if (_inUseElsewhere || _withoutLock || !std::filesystem::is_regular_file(_file, ec)) {
    Log::Error("Save file " + _file.string() + ": " + std::string(reason));
    return {};
  }
  const std::filesystem::path aside = FreeAsideName();
  std::filesystem::copy_file(_file, aside, std::filesystem::copy_options::none, ec);
  if (ec) {
    Log::Error("Save file " + _file.string() + ": " + std::string(reason) + "; could not copy it to " +
               aside.string() + ": " + ec.message());
    return {};
  }
  Log::Error("Save file " + _file.string() + ": " + std::string(reason) + "; the file as it was is kept as " +
             aside.string());
  return aside;
}

bool KeyValueStore::HasKey(std::string_view key) const { return _entries.find(key) != _entries.end(); }

std::optional<std::string> KeyValueStore::GetString(std::string_view key) const {
  auto it = _entries.find(key);
  if (it == _entries.end()) return std::nullopt;
  return it->second;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = _entries.find(key);
  return it == _entries.end() ? std::string(fallback) : it->second;
}

void KeyValueStore::SetString(std::string key, std::string value) {
  _entries.insert_or_assign(std::move(key), std::move(value));
}

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = _entries.find(key);
  if (it != _entries.end()) _entries.erase(it);
}

void KeyValueStore::DeleteAll() { _entries.clear(); }

bool KeyValueStore::Fail(std::string message) {
  _lastSaveError = "Save file " + _file.string() + ": " + std::move(message);
  Log::Error(_lastSaveError);
  saveFailed.Raise(_lastSaveError);
  return false;
}

bool KeyValueStore::FailNotOwner() {
  if (_inUseElsewhere)
    return Fail("not saved: another copy of the game (" + _lock->Detail() + ") owns the save folder");
  return Fail("not saved: the folder could not be locked (" + _lock->Detail() + ")");
}

bool KeyValueStore::Save() {
  if (_inUseElsewhere || _withoutLock) return FailNotOwner();
  if (_saveBlocked) return Fail("not saved, the unreadable file there was left in place");
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : _entries) json[key] = value;
  // Invalid UTF-8 in a value is replaced rather than failing the whole save.
  std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (_onDisk && *_onDisk == text) {
    _lastSaveError.clear();
    return true;
  }

  const std::filesystem::path folder = _file.parent_path();
  std::error_code ec;
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail("cannot create folder " + folder.string() + ": " + ec.message());
  }
  if (!Lock()) return FailNotOwner();
  // Whatever happens now, the bytes on disk are no longer known until a save succeeds.
  _onDisk.reset();
  std::string error;
  if (!Replace(text, error)) return Fail(std::move(error));
  _onDisk = std::move(text);
  _lastSaveError.clear();
  onSaved.Raise();
  return true;
}

bool KeyValueStore::Replace(const std::string& text, std::string& error) {
  const std::filesystem::path temp =
      WithSuffix(_file, std::string(kTemporarySuffix) + "-" + std::to_string(::getpid()));
  std::error_code ec;
  errno = 0;
  std::FILE* out = _files.Open(temp);
  if (!out) {
    error = "cannot create " + temp.string() + ": " + ErrnoText(errno);
    return false;
  }
  std::string problem;  // the first step that failed
  const auto note = [&problem](std::string step) {
    if (problem.empty()) problem = std::move(step) + ": " + ErrnoText(errno);
  };
  errno = 0;
  if (const std::size_t written = _files.Write(out, text.data(), text.size()); written != text.size())
    note("wrote " + std::to_string(written) + " of " + std::to_string(text.size()) + " bytes");
  else if (_files.Flush(out) != 0)
    note("flush failed");
  else if (_files.Sync(out) != 0)
    note("fsync failed");
  if (_files.Close(out) != 0) note("close failed");
  if (!problem.empty()) {
    error = "cannot write " + temp.string() + ": " + problem;
    std::filesystem::remove(temp, ec);
    return false;
  }
  if (_files.Rename(temp, _file) != 0) {
    error = "cannot replace it with " + temp.string() + ": " + ErrnoText(errno);
    std::filesystem::remove(temp, ec);
    return false;
  }
  // The file holds the new bytes now; only whether they survive a power cut is in doubt.
  const std::filesystem::path folder = _file.parent_path().empty() ? "." : _file.parent_path();
  const int folderFd = _files.OpenFolder(folder);
  if (folderFd < 0) {
    error = "written, but the folder " + folder.string() +
            " could not be opened to make it durable: " + ErrnoText(errno);
    return false;
  }
  errno = 0;
  const int synced = _files.SyncFolder(folderFd);
  const int syncError = errno;
  _files.CloseFolder(folderFd);
  // EINVAL: a file system that cannot sync folders at all; the rename is as durable as it gets.
  if (synced != 0 && syncError != EINVAL) {
    error = "written, but fsync of the folder " + folder.string() + " failed: " + ErrnoText(syncError);
    return false;
  }
  return true;
}

}  // namespace Engine
