/*
 * Renders a chain of path frames as text by recursing to the parent first, so tokens come out root
 * to leaf.
 */
#include "engine/assets/JsonPath.h"

#include "engine/core/JsonReader.h"

namespace Engine::Assets {

std::string JsonPath::ToString() const {
  std::string out;
  Append(out);
  return out;
}

void JsonPath::Append(std::string& out) const {
  if (_parent) _parent->Append(out);
  // A prefix frame never has a parent, so its text starts the pointer and is copied unescaped.
  if (_prefix) {
    out += *_prefix;
    return;
  }
  if (!_parent) return;  // the document root
  if (_isIndex) {
    out += '/';
    out += std::to_string(_index);
    return;
  }
  JsonReader::AppendPointerToken(out, _key);
}

}  // namespace Engine::Assets
