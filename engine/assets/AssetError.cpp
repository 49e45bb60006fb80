/*
 * Composes the message an asset error shows and keeps the file and JSON path as separate strings
 * for handlers.
 */
#include "engine/assets/AssetError.h"

namespace Engine::Assets {

namespace {
std::string Compose(std::string_view file, std::string_view jsonPath, std::string_view message) {
  std::string text(file);
  text += ": ";
  // Without a JSON path the message is just "file: message".
  if (!jsonPath.empty()) {
    text += jsonPath;
    text += ": ";
  }
  text += message;
  return text;
}
}  // namespace

AssetError::AssetError(std::string_view file, std::string_view jsonPath, std::string_view message)
    : std::runtime_error(Compose(file, jsonPath, message)), _file(file), _jsonPath(jsonPath) {}

}  // namespace Engine::Assets
