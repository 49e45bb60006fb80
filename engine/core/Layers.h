#pragma once
// Named layers, 0..31. "Default" is 0 and "Player" is 8; the game names the others in its
// settings. Layers select what collides (physics) and what a query sees (masks).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kPlayer = 8;

  // The layer's index, or -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed layer.
  static const std::string& LayerToName(int layer);
  // Names a layer (replacing its old name). Returns false for an index out of range.
  static bool SetName(int layer, std::string name);
  // Bit mask of the named layers; unknown names are ignored.
  static std::uint32_t Mask(std::initializer_list<std::string_view> names);
  static constexpr std::uint32_t Bit(int layer) { return layer >= 0 && layer < kCount ? 1u << layer : 0u; }
  static constexpr std::uint32_t kAll = 0xFFFFFFFFu;

  // Back to the built-in names only (tests).
  static void Reset();

 private:
  static std::array<std::string, kCount>& Names();
};

}  // namespace Engine
