#pragma once
// The stack of game states. Registers the AState components on its own node (in component
// order) when the container initializes it, pushes Menu at scene start and forwards Update,
// FixedUpdate and LateUpdate to the top state only.
//
// Every transition runs the leaving state's Exit before the arriving state's Enter, and the
// stack changes only after both returned: during both calls TopState() is the leaving state.
// Bad requests (an unregistered state, popping the last state) log an error and change
// nothing.
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "game/flow/AState.h"

namespace Managers {

class GameStatesManager : public Engine::Component {
 public:
  using AState = States::AState;
  using State = States::State;

  GameStatesManager();

  // The manager that registered last (null before any did, or after it was destroyed).
  static GameStatesManager* Instance() { return s_instance; }

  // Container start-up: registers the states. Each state's Initialize runs before it is
  // registered, so the menu state loads the first level from inside this call.
  void Initialize();

  void PushState(State stateName);
  void PopState();
  // Replaces the top state; the stack depth is unchanged.
  void SwitchState(State newState);
  // The registered state for `stateName`; null if none was registered or it was destroyed.
  AState* FindState(State stateName) const;

  void StartGame() { SwitchState(State::Game); }
  void ToMenu() { SwitchState(State::Menu); }

  AState* TopState() const;
  std::size_t Depth() const { return _stateStack.size(); }

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  static GameStatesManager* s_instance;

  std::vector<Engine::Weak<AState>> _stateStack;  // back() is the top
  std::map<State, Engine::Weak<AState>> _statesDictionary;
};

}  // namespace Managers
