#pragma once
// A JSON pointer ("/children/2/components/0/speed") built as a chain of stack frames while
// data is read, turned into text only when an error needs it.
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Assets {

class JsonPath {
 public:
  // The document root ("").
  JsonPath() = default;
  // A prefix already in text form, e.g. "/children/0/components/1". Not copied: it must
  // outlive this path.
  explicit JsonPath(const std::string& prefix) : _prefix(&prefix) {}
  explicit JsonPath(std::string&&) = delete;
  JsonPath(const JsonPath& parent, std::string_view key) : _parent(&parent), _key(key) {}
  JsonPath(const JsonPath& parent, std::size_t index) : _parent(&parent), _index(index), _isIndex(true) {}

  // Keys are escaped as JSON pointers do ('~' -> "~0", '/' -> "~1").
  std::string ToString() const;

 private:
  void Append(std::string& out) const;

  const JsonPath* _parent = nullptr;
  const std::string* _prefix = nullptr;
  std::string_view _key;
  std::size_t _index = 0;
  bool _isIndex = false;
};

}  // namespace Engine::Assets
