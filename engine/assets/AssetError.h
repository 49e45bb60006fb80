#pragma once
// Every problem found while loading authored data. The message reads
// "<file>: <JSON path>: <what was expected and what was found>", e.g.
// "prefabs/police.json: /children/2/components/0/speed: expected a number, found "fast"".
// The executable prints it and exits with status 2.
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine::Assets {

class AssetError : public std::runtime_error {
 public:
  // `jsonPath` empty: a problem with the file as a whole.
  AssetError(std::string_view file, std::string_view jsonPath, std::string_view message);

  const std::string& File() const { return _file; }
  const std::string& JsonPath() const { return _jsonPath; }

 private:
  std::string _file;
  std::string _jsonPath;
};

}  // namespace Engine::Assets
