/*
 * Keeps one table of 32 layer names for the whole program, built with the default names on first
 * use, and answers lookups in both directions from it. Mask turns names into indexes and ORs their
 * bits.
 */
#include "engine/core/Layers.h"

namespace Engine {

std::array<std::string, Layers::kCount>& Layers::Names() {
  static std::array<std::string, kCount> names = [] {
    std::array<std::string, kCount> initial;
    initial[kDefault] = "Default";
    initial[1] = "TransparentFX";
    initial[2] = "Ignore Raycast";
    initial[4] = "Water";
    initial[5] = "UI";
    initial[kPlayer] = "Player";
    return initial;
  }();
  return names;
}

int Layers::NameToLayer(std::string_view name) {
  const auto& names = Names();
  // Unnamed slots are skipped, so an empty name gives -1 and not layer 3. When two layers share a
  // name, the lowest index wins.
  for (int i = 0; i < kCount; ++i)
    if (!names[i].empty() && names[i] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string empty;
  return layer >= 0 && layer < kCount ? Names()[layer] : empty;
}

bool Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) return false;
  Names()[layer] = std::move(name);
  return true;
}

std::uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  // {"Water", "Player"} gives 1<<4 | 1<<8 = 0x110; an unknown name becomes -1, whose Bit is 0.
  for (std::string_view name : names) mask |= Bit(NameToLayer(name));
  return mask;
}

void Layers::Reset() {
  auto& names = Names();
  for (int i = 0; i < kCount; ++i)
    if (i != kDefault && i != 1 && i != 2 && i != 4 && i != 5 && i != kPlayer) names[i].clear();
}

}  // namespace Engine
