#include "engine/storage/KeyValueStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Engine {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Writes all of `data` to a new file and flushes it to the disk.
bool WriteDurably(const std::filesystem::path& path, const std::string& data, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = ErrnoText(errno);
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  ok = ok && std::fflush(file) == 0;
  ok = ok && ::fsync(::fileno(file)) == 0;
  if (!ok) error = ErrnoText(errno);
  if (std::fclose(file) != 0 && ok) {
    error = ErrnoText(errno);
    ok = false;
  }
  return ok;
}

// The rename is only durable once the folder's entry is on disk too.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : _file(std::move(file)) { LoadFile(); }

void KeyValueStore::LoadFile() {
  std::error_code ec;
  if (!std::filesystem::exists(_file, ec)) return;
  std::ifstream in(_file, std::ios::binary);
  if (!in || !std::filesystem::is_regular_file(_file, ec)) {
    // Present but not readable (permissions, a folder in its place): keep it where it is, as
    // moving it might fail the same way; Save() will report the problem.
    const std::string why = in ? std::string("not a regular file") : ErrnoText(errno);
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
  const std::string text = buffer.str();

  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    MoveAside(std::string("not valid JSON (") + e.what() + ")");
    return;
  }
  if (!json.is_object()) {
    MoveAside(std::string("expected a JSON object of strings, found ") + json.type_name());
    return;
  }
  std::map<std::string, std::string, std::less<>> entries;
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (!it->is_string()) {
      MoveAside("the value of key \"" + it.key() + "\" is a " + it->type_name() + ", expected a string");
      return;
    }
    entries.emplace(it.key(), it->get<std::string>());
  }
  _entries = std::move(entries);
}

void KeyValueStore::MoveAside(std::string_view reason) {
  std::filesystem::path aside = _file;
  aside += ".unreadable-" + UtcStamp();
  // Never overwrite an earlier copy put aside in the same second.
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
    aside = _file;
    aside += ".unreadable-" + UtcStamp() + "-" + std::to_string(n);
  }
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

bool KeyValueStore::Save() {
  if (_saveBlocked) {
    Log::Error("Save file " + _file.string() + ": not saved, the unreadable file there was left in place");
    return false;
  }
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : _entries) json[key] = value;
  // Invalid UTF-8 in a value is replaced rather than failing the whole save.
  const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  const std::filesystem::path folder = _file.parent_path();
  std::error_code ec;
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      Log::Error("Save file " + _file.string() + ": cannot create folder " + folder.string() + ": " +
                 ec.message());
      return false;
    }
  }
  std::filesystem::path temp = _file;
  temp += ".tmp";
  std::string error;
  if (!WriteDurably(temp, text, error)) {
    Log::Error("Save file " + _file.string() + ": cannot write " + temp.string() + ": " + error);
    std::filesystem::remove(temp, ec);
    return false;
  }
  if (std::rename(temp.c_str(), _file.c_str()) != 0) {
    const int renameError = errno;
    Log::Error("Save file " + _file.string() + ": cannot replace it with " + temp.string() + ": " +
               ErrnoText(renameError));
    std::filesystem::remove(temp, ec);
    return false;
  }
  SyncFolder(folder);
  onSaved.Raise();
  return true;
}

}  // namespace Engine
