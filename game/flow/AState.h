#pragma once
// Base of every game state (menu, run, game over, level complete). A state is a component on
// the GameStatesManager's node; the manager calls Enter/Exit on transitions and forwards the
// frame's ticks to the state on top of its stack only.
#include "engine/core/Component.h"
#include "game/flow/State.h"

namespace Managers {
class GameStatesManager;
}

namespace States {

class AState : public Engine::Component {
 public:
  // `from` is the state that was on top before, or null for the first state.
  virtual void Enter(AState* from) = 0;
  // `to` is the state that will be on top.
  virtual void Exit(AState* to) = 0;
  virtual void Tick() = 0;
  virtual void FixedTick() = 0;
  virtual State Name() const = 0;
  // Called once while the manager registers its states, before the state is looked up by
  // Name. Overrides must call AState::Initialize (or store `manager` themselves).
  virtual void Initialize(Managers::GameStatesManager& manager) { Manager = &manager; }
  // After every frame update while on top; most states have nothing to do here.
  virtual void LateTick() {}

  // The owning manager, set by Initialize.
  Managers::GameStatesManager* Manager = nullptr;
};

}  // namespace States
