#pragma once
// A result state kept registered for a per-step completion screen; no transition of the game
// leads to it yet, and it does nothing.
//
// Authored on the GameStatesManager's node: { "type": "CompleteStepState" } (no fields).
#include "game/flow/AState.h"

namespace States {

class CompleteStepState : public AState {
 public:
  void Enter(AState*) override {}
  void Exit(AState*) override {}
  void Tick() override {}
  void FixedTick() override {}
  State Name() const override { return State::CompleteStep; }
};

}  // namespace States
