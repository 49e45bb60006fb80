#pragma once
// What stands at one window of a floor. Authored by name ("PoliceLeft"); the numeric values
// are fixed because they are the type's identity in logs and tools.
#include <cstdint>
#include <string_view>

#include "engine/assets/EnumNames.h"

namespace Level {

enum class AdditionType : std::int32_t {
  None = 0,
  AirConditioner = 1,  // at a closed window
  PoliceRight = 2,     // room + officer facing +1, window opened
  PoliceLeft = 3,      // room + officer facing -1, window opened
  Helicopter = 4,      // in front of the floor, whatever the slot
  Bonus = 5,           // room + loot, window opened
};

}  // namespace Level

template <>
struct Engine::Assets::EnumNames<Level::AdditionType> {
  static constexpr Engine::Assets::EnumName<Level::AdditionType> kTable[] = {
      {"None", Level::AdditionType::None},
      {"AirConditioner", Level::AdditionType::AirConditioner},
      {"PoliceRight", Level::AdditionType::PoliceRight},
      {"PoliceLeft", Level::AdditionType::PoliceLeft},
      {"Helicopter", Level::AdditionType::Helicopter},
      {"Bonus", Level::AdditionType::Bonus},
  };
};

namespace Level {
// "PoliceLeft"; empty for a value outside the enumeration.
constexpr std::string_view AdditionTypeName(AdditionType type) { return Engine::Assets::EnumToName(type); }
}  // namespace Level
