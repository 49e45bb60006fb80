#pragma once
// Authored names of an enum's values. An enum becomes readable as a field by specialising
// EnumNames in its own header:
//
//   template <> struct Engine::Assets::EnumNames<Ease> {
//     static constexpr Engine::Assets::EnumName<Ease> kTable[] = {
//         {"Linear", Ease::Linear}, {"OutQuad", Ease::OutQuad}};
//   };
#include <string_view>
#include <type_traits>

namespace Engine::Assets {

template <typename E>
struct EnumName {
  std::string_view name;
  E value;
};

template <typename E>
struct EnumNames;  // no table: the enum is not readable from authored data

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::kTable;
};

// The value named `name`; false when the table has no such name.
template <NamedEnum E>
constexpr bool EnumFromName(std::string_view name, E& out) {
  for (const auto& entry : EnumNames<E>::kTable)
    if (entry.name == name) {
      out = entry.value;
      return true;
    }
  return false;
}

// The name of `value`, empty when the table lacks it.
template <NamedEnum E>
constexpr std::string_view EnumToName(E value) {
  for (const auto& entry : EnumNames<E>::kTable)
    if (entry.value == value) return entry.name;
  return {};
}

}  // namespace Engine::Assets
