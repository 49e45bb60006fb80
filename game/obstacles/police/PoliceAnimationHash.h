#pragma once
// Identifiers of the triggers of the window officer's animation state machine. The officer's
// reset uses the character's "Reset" (CharacterAnimationController::ResetHash).
#include <cstdint>

#include "engine/core/Hash.h"

namespace Gameplay::Obstacles {

struct PoliceAnimationHash {
  // Lean out towards +x (an officer at a left-hand window, towards the middle of the facade).
  static constexpr std::int32_t Right = Engine::StringToHash("Right");
  // Lean out towards -x (an officer at a right-hand window).
  static constexpr std::int32_t Left = Engine::StringToHash("Left");
  // Hold the pose: the robber touched an officer who is already out.
  static constexpr std::int32_t Freeze = Engine::StringToHash("Freeze");
};

}  // namespace Gameplay::Obstacles
