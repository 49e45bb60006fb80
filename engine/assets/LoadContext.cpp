#include "engine/assets/LoadContext.h"

namespace Engine::Assets {

void LoadContext::Fail(const JsonPath& where, std::string_view message) const {
  Fail(where.ToString(), message);
}

void LoadContext::Fail(std::string_view jsonPath, std::string_view message) const {
  // The document root has the empty pointer; "/" reads better in a message.
  throw AssetError(_file, jsonPath.empty() ? std::string_view("/") : jsonPath, message);
}

}  // namespace Engine::Assets
