#pragma once
// The player's options beside the audio switches: game speed, reduced motion, vibration
// strength and text size. One plain record with its defaults, read where it matters (the
// time scale, the haptics, the effects and camera, the UI's text scale) and saved whole under
// its own key, "Options", in DataSaver's format:
//   {"GameSpeed":100,"ReducedMotion":false,"Vibration":"full","TextSize":"normal"}
// New members may be added; the ones above keep their names and meanings on players' devices.
//
// The vibration strength used to be the audio record's on/off TapticOn: a save from before
// this record has no "Vibration" member, and FromJson leaves it unset so the loader can take
// it from TapticOn (on = full).
#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Others {

enum class VibrationLevel { Off, Light, Full };
enum class TextSize { Normal, Large };

struct GameOptions {
  static constexpr std::string_view kRecordName = "Options";
  // The game speeds offered, in percent of normal time; the first is the default.
  static constexpr std::array<int, 3> kSpeeds = {100, 85, 70};
  // How much larger the large text size is.
  static constexpr float kLargeTextScale = 1.25f;

  int GameSpeed = 100;  // percent; one of kSpeeds
  bool ReducedMotion = false;
  VibrationLevel Vibration = VibrationLevel::Full;
  TextSize Text = TextSize::Normal;
  // False when the stored record had no "Vibration" (a save from before it): take it from
  // the audio switches' TapticOn.
  bool HasVibration = true;

  // Seconds of game time per real second.
  float TimeScale() const { return static_cast<float>(GameSpeed) / 100.0f; }
  float TextScale() const { return Text == TextSize::Large ? kLargeTextScale : 1.0f; }
  // The next speed down the list, wrapping from the slowest back to 100 %.
  int NextSpeed() const;
  static bool IsOfferedSpeed(int percent);

  bool operator==(const GameOptions& other) const {
    return GameSpeed == other.GameSpeed && ReducedMotion == other.ReducedMotion &&
           Vibration == other.Vibration && Text == other.Text;
  }

  void ToJson(nlohmann::ordered_json& out) const;
  // Missing members keep their defaults; a member of the wrong kind, or a speed or name
  // outside the lists, makes the record unreadable (the defaults are used).
  static std::optional<GameOptions> FromJson(const nlohmann::json& in);
};

std::string_view VibrationName(VibrationLevel level);  // "off", "light", "full"
std::string_view TextSizeName(TextSize size);          // "normal", "large"

}  // namespace Others
