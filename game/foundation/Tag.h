#pragma once
// The object tags contact handling compares against; authored templates set them.
#include <string_view>

namespace Constants {

struct Tag {
  static constexpr std::string_view Obstacle = "Obstacle";
  static constexpr std::string_view Ground = "Ground";
  static constexpr std::string_view Booster = "Booster";
  static constexpr std::string_view Player = "Player";
  static constexpr std::string_view Bonus = "Bonus";
  static constexpr std::string_view Finish = "Finish";
};

}  // namespace Constants
