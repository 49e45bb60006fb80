#pragma once
// What a loader gets besides its JSON: the file it is reading (for messages), errors at a
// JSON path, and the database for nested loads (with cycle detection). Plain values and
// records are read with a FieldReader over the loader's JSON (engine/assets/FieldReader.h).
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AssetError.h"
#include "engine/assets/JsonPath.h"

namespace Engine::Assets {

class AssetDatabase;

class LoadContext {
 public:
  LoadContext(AssetDatabase& database, std::string assetPath, std::string file)
      : _database(&database), _assetPath(std::move(assetPath)), _file(std::move(file)) {}

  // The asset's path as asked for, without ".json" ("prefabs/police").
  const std::string& AssetPath() const { return _assetPath; }
  // The file as named in messages, relative to the assets folder ("prefabs/police.json").
  const std::string& File() const { return _file; }
  AssetDatabase& Database() const { return *_database; }

  // Throws AssetError "<file>: <path>: <message>".
  [[noreturn]] void Fail(const JsonPath& where, std::string_view message) const;
  [[noreturn]] void Fail(std::string_view jsonPath, std::string_view message) const;

  // A nested asset, referenced from `where` in this file. A reference back to an asset
  // still being loaded (a cycle) is an error naming the chain.
  template <typename T>
  std::shared_ptr<const T> Load(std::string_view assetPath, const JsonPath& where) const;

 private:
  AssetDatabase* _database;
  std::string _assetPath;
  std::string _file;
};

}  // namespace Engine::Assets

#include "engine/assets/AssetDatabase.h"  // LoadContext::Load's definition
