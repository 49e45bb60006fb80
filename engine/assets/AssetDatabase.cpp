/*
 * Turns an asset path into a typed object in two cached steps: path to parsed JSON (_json), then
 * JSON to asset through the loader of its type (_types). LoadErased drives both, and _loading
 * holds the loads in progress, so that nested loads made by loaders can be checked for cycles.
 * Both caches are keyed by the normalized path, so lookups must go through Normalize first. An
 * entry in _json may hold null, which marks a path as known while its document is no longer kept.
 */
#include "engine/assets/AssetDatabase.h"

#include <algorithm>

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/JsonReader.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/SceneAsset.h"

namespace Engine::Assets {

namespace {
constexpr std::string_view kExtension = ".json";
}  // namespace

AssetDatabase::AssetDatabase(std::filesystem::path root, ComponentRegistry* components)
    : _root(std::move(root)), _components(components) {
  RegisterLoader<Prefab>(&Prefab::FromJson);
  RegisterLoader<SceneAsset>(&SceneAsset::FromJson);
}

AssetDatabase::~AssetDatabase() = default;

// Strips one extension, then leading "./" pairs: "./prefabs/police.json" becomes "prefabs/police".
// The size tests leave a bare ".json" or "./" as it is, so a non-empty path never becomes empty.
std::string AssetDatabase::Normalize(std::string_view path) {
  if (path.size() > kExtension.size() && path.substr(path.size() - kExtension.size()) == kExtension)
    path.remove_suffix(kExtension.size());
  while (path.size() > 2 && path.substr(0, 2) == "./") path.remove_prefix(2);
  return std::string(path);
}

std::string AssetDatabase::FileName(std::string_view path) {
  return Normalize(path) + std::string(kExtension);
}

std::string AssetDatabase::CheckPath(std::string_view path) {
  if (path.empty()) return "expected an asset path like \"prefabs/police\", found an empty string";
  if (path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find(':') != std::string_view::npos)
    return "asset path \"" + std::string(path) +
           "\" must be relative to the assets folder, with '/' separators";
  // Walks the path segment by segment: "a/../b" fails at its second part, and "a//b" at the empty
  // one between the slashes.
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == ".." || part.empty())
      return "asset path \"" + std::string(path) +
             "\" must stay inside the assets folder (no \"..\" or \"//\")";
    // The last segment has no slash, and npos + 1 would wrap to 0 and give the same text again
    // without end.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return {};
}

std::filesystem::path AssetDatabase::FilePath(std::string_view path) const { return _root / FileName(path); }

bool AssetDatabase::Exists(std::string_view path) const { return FileProblem(path).empty(); }

std::string AssetDatabase::FileProblem(std::string_view path) const {
  const std::string key = Normalize(path);
  // A null entry counts too, so for a path read earlier this answers without touching the disk.
  if (_json.find(key) != _json.end()) return {};
  namespace fs = std::filesystem;
  const fs::path file = FilePath(key);
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // A missing file may also set ec; that case goes on to the switch, which tells an absent file
  // from a dangling link.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    if (ec == std::errc::too_many_symbolic_link_levels) return "is a symbolic link that loops";
    return "cannot be reached: " + ec.message();
  }
  switch (status.type()) {
    case fs::file_type::regular:
      return {};
    case fs::file_type::directory:
      return "is a folder, not a file";
    case fs::file_type::not_found: {
      // status() follows links, so a link whose target is gone also reports not_found;
      // symlink_status looks at the link itself.
      std::error_code linkError;
      if (fs::is_symlink(fs::symlink_status(file, linkError)))
        return "is a symbolic link to " + fs::read_symlink(file, linkError).string() +
               ", which does not exist";
      return "is not in the assets folder";
    }
    default:
      // Reading a pipe would wait for a writer for ever.
      return "is not a regular file (a device, pipe or socket)";
  }
}

std::size_t AssetDatabase::DocumentsHeld() const {
  return static_cast<std::size_t>(
      std::count_if(_json.begin(), _json.end(), [](const auto& entry) { return entry.second != nullptr; }));
}

void AssetDatabase::SetJson(std::string_view path, nlohmann::json json) {
  // Replacing the entry ends the database's hold on the old document, and references from LoadJson
  // die with it unless someone shares it.
  _json.insert_or_assign(Normalize(path), std::make_shared<const nlohmann::json>(std::move(json)));
}

void AssetDatabase::Forget(std::string_view path) {
  const std::string key = Normalize(path);
  _json.erase(key);
  // One path can be cached under several types, so each type's cache is cleared.
  for (auto& [type, slot] : _types) slot.cache.erase(key);
}

// The reference outlives the temporary pointer because the _json entry owns the document; callers
// that must survive SetJson or Forget need LoadJsonShared.
const nlohmann::json& AssetDatabase::LoadJson(std::string_view path) { return *LoadJsonShared(path); }

std::shared_ptr<const nlohmann::json> AssetDatabase::LoadJsonShared(std::string_view path) {
  const std::string key = Normalize(path);
  // Looked up before CheckPath, so documents given with SetJson are found whatever their key looks
  // like. A null entry falls through and is read again.
  if (auto it = _json.find(key); it != _json.end() && it->second) return it->second;
  const std::string file = FileName(key);
  if (std::string problem = CheckPath(key); !problem.empty()) throw AssetError(file, "", problem);

  if (std::string problem = FileProblem(key); !problem.empty())
    throw AssetError(file, "", "cannot open " + FilePath(key).string() + ": it " + problem);
  std::ifstream in(FilePath(key), std::ios::binary);
  // Still needed after FileProblem, which does not try to open the file and accepts known paths
  // unseen.
  if (!in) throw AssetError(file, "", "cannot open " + FilePath(key).string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw AssetError(file, "", "cannot read " + FilePath(key).string());
  JsonSyntaxError error;
  std::optional<nlohmann::json> parsed = JsonReader::Parse(buffer.str(), error);
  if (!parsed) throw AssetError(file, error.jsonPath.empty() ? "/" : error.jsonPath, error.Describe());
  auto json = std::make_shared<const nlohmann::json>(std::move(*parsed));
  // The key may already be there with null, which emplace would leave in place.
  _json.insert_or_assign(key, json);
  return json;
}

std::shared_ptr<const nlohmann::json> AssetDatabase::ShareJson(std::string_view path,
                                                               const nlohmann::json& json) const {
  // Copying is recursive; the cached document needs no copy at all.
  if (auto it = _json.find(Normalize(path)); it != _json.end() && it->second.get() == &json)
    return it->second;
  return std::make_shared<const nlohmann::json>(json);
}

void AssetDatabase::RegisterErased(const void* type, std::string_view typeName, ErasedLoader loader) {
  // Registering a type again replaces its loader but keeps the assets already cached for it.
  TypeSlot& slot = _types[type];
  slot.typeName = typeName;
  slot.loader = std::move(loader);
}

std::shared_ptr<const void> AssetDatabase::GetErased(const void* type, std::string_view path) const {
  auto slot = _types.find(type);
  if (slot == _types.end()) return nullptr;
  auto it = slot->second.cache.find(Normalize(path));
  return it == slot->second.cache.end() ? nullptr : it->second;
}

bool AssetDatabase::IsLoadingErased(const void* type, std::string_view path) const {
  const std::string key = Normalize(path);
  for (const Loading& loading : _loading)
    if (loading.type == type && loading.path == key) return true;
  return false;
}

std::string AssetDatabase::LoadingChain() const {
  std::string chain;
  for (const Loading& loading : _loading) {
    if (!chain.empty()) chain += " -> ";
    chain += loading.path;
  }
  return chain;
}

std::shared_ptr<const void> AssetDatabase::LoadErased(const void* type, std::string_view typeName,
                                                      std::string_view path) {
  const std::string key = Normalize(path);
  auto slotIt = _types.find(type);
  if (slotIt == _types.end())
    throw AssetError(FileName(key), "",
                     "no loader is registered for assets of type " + std::string(typeName));
  if (auto it = slotIt->second.cache.find(key); it != slotIt->second.cache.end()) return it->second;
  // An asset enters the cache only after its loader returns, so without this test a prefab a that
  // needs b, which needs a, would recurse without end.
  if (IsLoadingErased(type, key))
    throw AssetError(FileName(key), "", "reference cycle: " + LoadingChain() + " -> " + key);

  const auto cached = _json.find(key);
  // Must be worked out before LoadJsonShared, which fills the entry and may invalidate the
  // iterator.
  const bool readForThisAsset = cached == _json.end() || !cached->second;
  // This pointer and the _json entry make two owners. A loader that keeps the document raises the
  // count to three, and the test at the end then leaves it cached.
  const std::shared_ptr<const nlohmann::json> document = LoadJsonShared(key);
  const nlohmann::json& json = *document;
  // The guard keeps the chain right when a nested load throws.
  struct Guard {
    std::vector<Loading>& loading;
    // Nested loads have removed their own entries by now, so the last one is this load's.
    ~Guard() { loading.pop_back(); }
  } guard{_loading};
  _loading.push_back(Loading{type, key});

  LoadContext context(*this, key, FileName(key));
  ErasedLoader loader = slotIt->second.loader;  // a copy: loaders may register others meanwhile
  std::shared_ptr<const void> asset;
  // Only JSON library exceptions are rewrapped; an AssetError from a nested load passes through
  // with its own file and path.
  try {
    asset = loader(json, context);
  } catch (const nlohmann::json::exception& e) {
    // A loader that reads JSON by hand (at(), get<T>()) still reports which file was wrong.
    throw AssetError(FileName(key), "", e.what());
  }
  // Thrown before caching, so a later Load runs the loader again.
  if (!asset)
    throw AssetError(FileName(key), "", "the " + std::string(typeName) + " loader produced nothing");
  // Looks the slot up afresh, since a loader that registers types can rehash _types and invalidate
  // slotIt.
  _types[type].cache.emplace(key, asset);
  // Most assets copy what they need (materials, clips, controllers, levels), and their parsed
  // files are many times the size of the text; prefabs and scenes share the document and keep
  // it. One read here alone and shared by nobody is let go (the cache answers the next Load,
  // and the entry stays, empty, so the path still counts as known); a document given with
  // SetJson or read by LoadJson before stays cached.
  if (readForThisAsset && document.use_count() == 2) _json.find(key)->second.reset();
  return asset;
}

}  // namespace Engine::Assets
