/*
 * Writes the options as JSON members and reads them back, and steps through the offered speeds.
 * Enum values travel as text through two tables, indexed to write and searched to read. Reading
 * stops at the first bad member, so no half-read record is returned.
 */
#include "game/foundation/GameOptions.h"

#include <algorithm>

namespace Others {

namespace {
// Order must match the enumerators: a name's position is cast to and from the enum, so "light" at
// 1 is VibrationLevel::Light.
constexpr std::array<std::string_view, 3> kVibrationNames = {"off", "light", "full"};
constexpr std::array<std::string_view, 2> kTextSizeNames = {"normal", "large"};

template <typename E, std::size_t N>
std::optional<E> FromName(const nlohmann::json& value, const std::array<std::string_view, N>& names) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) return static_cast<E>(i);
  return std::nullopt;
}
}  // namespace

std::string_view VibrationName(VibrationLevel level) {
  return kVibrationNames[static_cast<std::size_t>(level)];
}
std::string_view TextSizeName(TextSize size) { return kTextSizeNames[static_cast<std::size_t>(size)]; }

bool GameOptions::IsOfferedSpeed(int percent) {
  return std::find(kSpeeds.begin(), kSpeeds.end(), percent) != kSpeeds.end();
}

// 100 gives 85, 85 gives 70, 70 gives 100; a speed not in the list also gives 100.
int GameOptions::NextSpeed() const {
  const auto it = std::find(kSpeeds.begin(), kSpeeds.end(), GameSpeed);
  if (it == kSpeeds.end() || it + 1 == kSpeeds.end()) return kSpeeds.front();
  return *(it + 1);
}

void GameOptions::ToJson(nlohmann::ordered_json& out) const {
  out["GameSpeed"] = GameSpeed;
  out["ReducedMotion"] = ReducedMotion;
  out["Vibration"] = VibrationName(Vibration);
  out["TextSize"] = TextSizeName(Text);
}

std::optional<GameOptions> GameOptions::FromJson(const nlohmann::json& in) {
  GameOptions options;
  // The member defaults to true, so it is cleared here and set again only once a valid "Vibration"
  // is read.
  options.HasVibration = false;
  if (auto it = in.find("GameSpeed"); it != in.end()) {
    // The integer test comes first because get<int>() would cut 85.5 to 85 and let it pass.
    if (!it->is_number_integer() || !IsOfferedSpeed(it->get<int>())) return std::nullopt;
    options.GameSpeed = it->get<int>();
  }
  if (auto it = in.find("ReducedMotion"); it != in.end()) {
    if (!it->is_boolean()) return std::nullopt;
    options.ReducedMotion = it->get<bool>();
  }
  if (auto it = in.find("Vibration"); it != in.end()) {
    const auto level = FromName<VibrationLevel>(*it, kVibrationNames);
    if (!level) return std::nullopt;
    options.Vibration = *level;
    options.HasVibration = true;
  }
  if (auto it = in.find("TextSize"); it != in.end()) {
    const auto size = FromName<TextSize>(*it, kTextSizeNames);
    if (!size) return std::nullopt;
    options.Text = *size;
  }
  return options;
}

}  // namespace Others
