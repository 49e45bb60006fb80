#include "engine/assets/JsonPath.h"

namespace Engine::Assets {

std::string JsonPath::ToString() const {
  std::string out;
  Append(out);
  return out;
}

void JsonPath::Append(std::string& out) const {
  if (_parent) _parent->Append(out);
  if (_prefix) {
    out += *_prefix;
    return;
  }
  if (!_parent) return;  // the document root
  out += '/';
  if (_isIndex) {
    out += std::to_string(_index);
    return;
  }
  for (char c : _key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
}

}  // namespace Engine::Assets
