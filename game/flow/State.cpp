/*
 * Maps each listed state to a fixed name and sends other values past the switch to be printed as
 * numbers.
 */
#include "game/flow/State.h"

namespace States {

std::string StateName(State state) {
  switch (state) {
    case State::Menu:
      return "Menu";
    case State::Game:
      return "Game";
    case State::GameOver:
      return "GameOver";
    case State::CompleteStep:
      return "CompleteStep";
    case State::Complete:
      return "Complete";
  }
  return std::to_string(static_cast<std::int32_t>(state));
}

}  // namespace States
