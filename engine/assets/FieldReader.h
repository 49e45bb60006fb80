#pragma once
// Reads the authored fields of one JSON object into C++ values, with errors that name the
// file and the JSON path. A component reads its fields in `void ReadFields(FieldReader&)`:
//
//   void Police::ReadFields(Engine::Assets::FieldReader& fields) {
//     fields.Read("speed", _speed);        // optional: a missing key keeps the default
//     fields.Require("target", _target);   // missing is an error
//   }
//
// Readable types: bool, integers, float, double, std::string; glm::vec2/3/4 from arrays
// ([x, y, z]); glm::vec4 also from "#RRGGBB" / "#RRGGBBAA" colours; glm::quat from Euler
// degrees [x, y, z]; enums with an EnumNames table; std::vector of any of these; records
// (structs with their own ReadFields); node references Node* / Weak<Node> from "@Path/To/Node"
// ("@" is the root of the file's tree); component references T* / Weak<T> from
// "@Path:TypeName", "@:TypeName" (on the root) or "@Path" (the first T there); assets
// std::shared_ptr<const T> from "prefabs/police"-style paths.
//
// Every key of the object must be read by someone: keys nobody read are reported by
// CheckUnknownKeys (typos in authored data surface at load time). Node and component
// references are filled in once the whole tree is built, so they may point forward; they
// are only allowed where a tree is being built (prefab and scene components).
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/EnumNames.h"
#include "engine/assets/JsonPath.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Node.h"
#include "engine/core/Weak.h"

namespace Engine::Assets {

class ComponentRegistry;

namespace detail {
// A node or component reference read from "@..." text, filled in after the tree is built.
struct PendingReference {
  void* target = nullptr;
  // Stores the found node / component into *target; false when the component is not of the
  // field's type.
  bool (*assign)(void* target, Node* node, Component* component) = nullptr;
  bool wantsComponent = false;
  std::string_view expectedType;  // the field's type, for messages
  std::string nodePath;           // after '@', before ':'
  std::string componentType;      // after ':', may be empty
  Node* fileRoot = nullptr;       // what '@' means for this field
  bool rootIsScene = false;       // a scene file: the first name is a top-level node
  const LoadContext* context = nullptr;
  std::string jsonPath;
};

// Where references go while a tree is built.
struct BuildScope {
  std::vector<PendingReference>* references = nullptr;
  Node* fileRoot = nullptr;
  bool rootIsScene = false;
  const ComponentRegistry* components = nullptr;
  // Off when the same data already passed a full check at load: readers then skip keeping
  // the names that only error messages use (instantiation is the hot path of pools).
  bool collectNames = true;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsWeak : std::false_type {};
template <typename T>
struct IsWeak<Weak<T>> : std::true_type {
  using Type = T;
};
template <typename T>
struct IsSharedConst : std::false_type {};
template <typename T>
struct IsSharedConst<std::shared_ptr<const T>> : std::true_type {
  using Type = T;
};

// "number", "string", ... and the value itself for short scalars: found "fast".
std::string Describe(const nlohmann::json& value);
}  // namespace detail

class FieldReader {
 public:
  // Reads fields of `object` (which must be a JSON object; anything else is reported at
  // `path`). `scope` is set only where node/component references may be resolved.
  FieldReader(const nlohmann::json& object, const LoadContext& context, const JsonPath& path,
              const detail::BuildScope* scope = nullptr);
  // The reader keeps references to the object and the path: temporaries would dangle.
  FieldReader(nlohmann::json&&, const LoadContext&, const JsonPath&,
              const detail::BuildScope* = nullptr) = delete;
  FieldReader(const nlohmann::json&, const LoadContext&, JsonPath&&,
              const detail::BuildScope* = nullptr) = delete;

  // False (value untouched) when the key is missing; an error when it has the wrong type.
  template <typename T>
  bool Read(std::string_view key, T& value) {
    const nlohmann::json* found = Take(key);
    if (!found) return false;
    const JsonPath where(_path, key);
    ReadValue(*found, where, value);
    return true;
  }
  // Like Read, but a missing key is an error.
  template <typename T>
  void Require(std::string_view key, T& value) {
    if (!Read(key, value)) Fail(_path, "missing required field \"" + std::string(key) + "\"");
  }

  bool Has(std::string_view key) const { return _object.is_object() && _object.contains(key); }
  // The raw value (null when missing), marked as read: for fields a reader interprets itself.
  const nlohmann::json* Take(std::string_view key);
  // Marks `key` as known without reading it.
  void Ignore(std::string_view key) { Take(key); }
  // Throws for the first key that no Read/Require/Take asked for, naming the known ones.
  void CheckUnknownKeys() const;

  const nlohmann::json& Json() const { return _object; }
  const JsonPath& Path() const { return _path; }
  const LoadContext& Context() const { return _context; }

  [[noreturn]] void Fail(std::string_view key, std::string_view message) const;
  [[noreturn]] void Fail(const JsonPath& where, std::string_view message) const {
    _context.Fail(where, message);
  }

  // Reads one value of any readable type (the building block of Read; also for loaders that
  // read arrays or single values).
  template <typename T>
  void ReadValue(const nlohmann::json& value, const JsonPath& where, T& out);

 private:
  void ReadBool(const nlohmann::json& value, const JsonPath& where, bool& out);
  std::int64_t ReadInteger(const nlohmann::json& value, const JsonPath& where, std::int64_t min,
                           std::int64_t max);
  double ReadNumber(const nlohmann::json& value, const JsonPath& where);
  // A number that fits a float: an infinite scale or position would make objects vanish.
  float ReadFloat(const nlohmann::json& value, const JsonPath& where);
  void ReadString(const nlohmann::json& value, const JsonPath& where, std::string& out);
  // Fixed-size arrays of numbers ([x, y, z]).
  void ReadFloats(const nlohmann::json& value, const JsonPath& where, float* out, int count);
  // [r, g, b, a] in 0..1 or "#RRGGBB" / "#RRGGBBAA".
  void ReadColor(const nlohmann::json& value, const JsonPath& where, glm::vec4& out);
  void ReadQuat(const nlohmann::json& value, const JsonPath& where, glm::quat& out);
  [[noreturn]] void FailEnum(const nlohmann::json& value, const JsonPath& where,
                             const std::vector<std::string_view>& names);
  // Records "@Path[:Type]" for later; `wantsComponent` for component fields.
  void AddReference(const nlohmann::json& value, const JsonPath& where, void* target,
                    bool (*assign)(void*, Node*, Component*), bool wantsComponent,
                    std::string_view expectedType);
  std::string ReadAssetPath(const nlohmann::json& value, const JsonPath& where);

  const nlohmann::json& _object;
  const LoadContext& _context;
  const JsonPath& _path;
  const detail::BuildScope* _scope;
  std::vector<const nlohmann::json*> _taken;  // values read, by address
  bool _collectNames;
  std::string _asked;  // every key asked for, '\n'-separated (for messages)
};

// --- value readers ------------------------------------------------------------------------
template <typename T>
void FieldReader::ReadValue(const nlohmann::json& value, const JsonPath& where, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    ReadBool(value, where, out);
  } else if constexpr (std::is_integral_v<T>) {
    out = static_cast<T>(ReadInteger(value, where, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                     std::numeric_limits<T>::max() > std::numeric_limits<std::int64_t>::max()
                                         ? std::numeric_limits<std::int64_t>::max()
                                         : static_cast<std::int64_t>(std::numeric_limits<T>::max())));
  } else if constexpr (std::is_same_v<T, float>) {
    out = ReadFloat(value, where);
  } else if constexpr (std::is_floating_point_v<T>) {
    out = static_cast<T>(ReadNumber(value, where));
  } else if constexpr (std::is_same_v<T, std::string>) {
    ReadString(value, where, out);
  } else if constexpr (std::is_same_v<T, glm::vec2>) {
    ReadFloats(value, where, &out.x, 2);
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    ReadFloats(value, where, &out.x, 3);
  } else if constexpr (std::is_same_v<T, glm::vec4>) {
    ReadColor(value, where, out);
  } else if constexpr (std::is_same_v<T, glm::quat>) {
    ReadQuat(value, where, out);
  } else if constexpr (NamedEnum<T>) {
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      if (EnumFromName(text, out)) return;
    }
    std::vector<std::string_view> names;
    for (const auto& entry : EnumNames<T>::kTable) names.push_back(entry.name);
    FailEnum(value, where, names);
  } else if constexpr (detail::IsVector<T>::value) {
    if (!value.is_array()) Fail(where, "expected an array, found " + detail::Describe(value));
    out.clear();
    out.resize(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      const JsonPath item(where, i);
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        bool flag = false;
        ReadBool(value[i], item, flag);
        out[i] = flag;
      } else {
        ReadValue(value[i], item, out[i]);
      }
    }
  } else if constexpr (std::is_same_v<T, Node*>) {
    AddReference(
        value, where, &out,
        [](void* target, Node* node, Component*) {
          *static_cast<Node**>(target) = node;
          return true;
        },
        false, "Node");
  } else if constexpr (std::is_same_v<T, Weak<Node>>) {
    AddReference(
        value, where, &out,
        [](void* target, Node* node, Component*) {
          *static_cast<Weak<Node>*>(target) = Weak<Node>(node);
          return true;
        },
        false, "Node");
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
    using C = std::remove_pointer_t<T>;
    AddReference(
        value, where, &out,
        [](void* target, Node* node, Component* component) {
          C* typed = component ? dynamic_cast<C*>(component) : node->Get<C>();
          *static_cast<C**>(target) = typed;
          return typed != nullptr;
        },
        true, detail::AssetTypeName<C>());
  } else if constexpr (detail::IsWeak<T>::value) {
    using C = typename detail::IsWeak<T>::Type;
    static_assert(std::is_base_of_v<Component, C>, "Weak<T> fields: T must be Node or a Component");
    AddReference(
        value, where, &out,
        [](void* target, Node* node, Component* component) {
          C* typed = component ? dynamic_cast<C*>(component) : node->Get<C>();
          *static_cast<Weak<C>*>(target) = Weak<C>(typed);
          return typed != nullptr;
        },
        true, detail::AssetTypeName<C>());
  } else if constexpr (detail::IsSharedConst<T>::value) {
    using A = typename detail::IsSharedConst<T>::Type;
    out = _context.Load<A>(ReadAssetPath(value, where), where);
  } else if constexpr (requires(T & record, FieldReader & fields) { record.ReadFields(fields); }) {
    FieldReader fields(value, _context, where, _scope);
    out.ReadFields(fields);
    fields.CheckUnknownKeys();
  } else {
    static_assert(sizeof(T) == 0, "FieldReader: this field type cannot be read from authored data");
  }
}

}  // namespace Engine::Assets
