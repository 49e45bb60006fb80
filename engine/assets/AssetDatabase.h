#pragma once
// The authored data under the assets folder, loaded on demand and cached by path.
//
// Paths are relative to the folder and name JSON files without their extension
// ("prefabs/police" is assets/prefabs/police.json). A typed asset is made from its file's
// JSON by the loader registered for its type, once; every later Load returns the same object.
// Prefab and SceneAsset are built in; other modules register theirs:
//
//   database.RegisterLoader<Material>([](const nlohmann::json& json, LoadContext& context) {
//     return Material::FromJson(json, context);
//   });
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetError.h"
#include "engine/assets/LoadContext.h"

namespace Engine::Assets {

class ComponentRegistry;

namespace detail {
template <typename T>
const void* AssetTypeKey() {
  static const char key = 0;
  return &key;
}
template <typename T>
std::string_view AssetTypeName() {
  std::string_view signature = __PRETTY_FUNCTION__;
  const std::size_t start = signature.find("T = ");
  if (start == std::string_view::npos) return signature;
  signature.remove_prefix(start + 4);
  return signature.substr(0, signature.find_first_of(";]"));
}
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
}  // namespace detail

class AssetDatabase {
 public:
  using ErasedLoader = std::function<std::shared_ptr<const void>(const nlohmann::json&, LoadContext&)>;

  // `root` is the assets folder. Prefabs and scenes need `components` (or a later
  // SetComponentRegistry) to check component types and fields when they load.
  explicit AssetDatabase(std::filesystem::path root, ComponentRegistry* components = nullptr);
  ~AssetDatabase();
  AssetDatabase(const AssetDatabase&) = delete;
  AssetDatabase& operator=(const AssetDatabase&) = delete;

  const std::filesystem::path& Root() const { return _root; }
  void SetComponentRegistry(ComponentRegistry& components) { _components = &components; }
  ComponentRegistry* Components() const { return _components; }

  // The parsed file, cached. Throws AssetError for a missing file, bad JSON (with line and
  // column) or a path that leaves the assets folder.
  const nlohmann::json& LoadJson(std::string_view path);
  // The same document, shared, for assets that keep pointers into it.
  std::shared_ptr<const nlohmann::json> LoadJsonShared(std::string_view path);
  // `json` shared: the cached document when it is one, else a copy.
  std::shared_ptr<const nlohmann::json> ShareJson(std::string_view path, const nlohmann::json& json) const;

  // "prefabs/police.json" -> "prefabs/police"; the cache key of an asset.
  static std::string Normalize(std::string_view path);
  // The file an asset path names ("<root>/prefabs/police.json").
  std::filesystem::path FilePath(std::string_view path) const;
  // The name used for the file in messages ("prefabs/police.json").
  static std::string FileName(std::string_view path);
  // Why `path` is not a usable asset path (empty, absolute, leaving the folder), or "".
  static std::string CheckPath(std::string_view path);
  // The asset's file exists (or its JSON was given with SetJson).
  bool Exists(std::string_view path) const;
  // Why the asset's file cannot be read, as a phrase after its name ("is not in the assets
  // folder", "is a folder, not a file", "is a symbolic link that loops"); "" when it is a
  // regular file or its JSON was given.
  std::string FileProblem(std::string_view path) const;
  // Parsed documents kept in memory: given ones, those read by LoadJson and those a prefab or
  // scene shares. One read only to make another asset is let go once that asset is made.
  std::size_t DocumentsHeld() const;
  // Uses `json` as the content of `path` instead of a file (tests, generated data). Assets
  // already loaded from an earlier document of that path stay as they were.
  void SetJson(std::string_view path, nlohmann::json json);
  // Drops the cached document of `path` (a SetJson one too) and every asset made from it, so
  // the next Load reads the file again (a designer's edit). Objects already handed out live
  // on with their holders.
  void Forget(std::string_view path);

  template <typename T>
  void RegisterLoader(
      std::function<std::shared_ptr<T>(const nlohmann::json& json, LoadContext& context)> loader) {
    RegisterErased(detail::AssetTypeKey<T>(), detail::AssetTypeName<T>(),
                   [loader = std::move(loader)](const nlohmann::json& json, LoadContext& context) {
                     return std::shared_ptr<const void>(loader(json, context));
                   });
  }
  template <typename T>
  bool HasLoader() const {
    return _types.count(detail::AssetTypeKey<T>()) != 0;
  }

  // Loaded once and cached. Throws AssetError (bad data, no loader for T, a cycle).
  template <typename T>
  std::shared_ptr<const T> Load(std::string_view path) {
    return std::static_pointer_cast<const T>(
        LoadErased(detail::AssetTypeKey<T>(), detail::AssetTypeName<T>(), path));
  }
  // Only if already loaded; null otherwise.
  template <typename T>
  std::shared_ptr<const T> Get(std::string_view path) const {
    return std::static_pointer_cast<const T>(GetErased(detail::AssetTypeKey<T>(), path));
  }
  // True while the asset is being loaded (a nested reference to it would be a cycle).
  template <typename T>
  bool IsLoading(std::string_view path) const {
    return IsLoadingErased(detail::AssetTypeKey<T>(), path);
  }
  // The chain of assets being loaded, outermost first: "prefabs/a -> prefabs/b".
  std::string LoadingChain() const;

 private:
  struct TypeSlot {
    std::string_view typeName;
    ErasedLoader loader;
    std::unordered_map<std::string, std::shared_ptr<const void>, detail::StringHash, std::equal_to<>> cache;
  };
  struct Loading {
    const void* type;
    std::string path;
  };

  void RegisterErased(const void* type, std::string_view typeName, ErasedLoader loader);
  std::shared_ptr<const void> LoadErased(const void* type, std::string_view typeName, std::string_view path);
  std::shared_ptr<const void> GetErased(const void* type, std::string_view path) const;
  bool IsLoadingErased(const void* type, std::string_view path) const;

  std::filesystem::path _root;
  ComponentRegistry* _components;
  std::unordered_map<const void*, TypeSlot> _types;
  // Parsed documents by path; null for one read from its file and let go once its asset was
  // made (LoadErased), read again if anything asks for it.
  std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>, detail::StringHash, std::equal_to<>>
      _json;
  std::vector<Loading> _loading;
};

template <typename T>
std::shared_ptr<const T> LoadContext::Load(std::string_view assetPath, const JsonPath& where) const {
  if (std::string problem = AssetDatabase::CheckPath(assetPath); !problem.empty()) Fail(where, problem);
  if (_database->IsLoading<T>(assetPath))
    Fail(where,
         "reference cycle: " + _database->LoadingChain() + " -> " + AssetDatabase::Normalize(assetPath));
  if (std::string problem = _database->FileProblem(assetPath); !problem.empty())
    Fail(where, "no asset \"" + AssetDatabase::Normalize(assetPath) + "\" (" +
                    AssetDatabase::FileName(assetPath) + " " + problem + ")");
  return _database->Load<T>(assetPath);
}

}  // namespace Engine::Assets
