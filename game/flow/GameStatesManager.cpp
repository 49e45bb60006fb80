#include "game/flow/GameStatesManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace Managers {

GameStatesManager* GameStatesManager::s_instance = nullptr;

namespace {
void LogMissing(States::State state) {
  Engine::Log::Error("Can't find the state named " + States::StateName(state));
}
}  // namespace

GameStatesManager::GameStatesManager() {
  // The running game holds one state; a few slots keep pushes from allocating.
  _stateStack.reserve(4);
}

void GameStatesManager::Initialize() {
  s_instance = this;
  Engine::Node& node = GetNode();
  // Collected first: a state's Initialize may add components to the node.
  std::vector<AState*> states;
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (auto* state = dynamic_cast<AState*>(&node.ComponentAt(i))) states.push_back(state);
  for (AState* state : states) {
    state->Initialize(*this);
    const State name = state->Name();
    if (!_statesDictionary.emplace(name, Engine::Weak<AState>(state)).second) {
      // Two states under one name is an authoring error; the first one keeps the name.
      Engine::Log::Error("Two game states are named " + States::StateName(name) + " on node '" + node.Name() +
                         "'; registration stopped at the second");
      return;
    }
  }
}

void GameStatesManager::Start() { PushState(State::Menu); }

GameStatesManager::AState* GameStatesManager::TopState() const {
  return _stateStack.empty() ? nullptr : _stateStack.back().Get();
}

GameStatesManager::AState* GameStatesManager::FindState(State stateName) const {
  auto it = _statesDictionary.find(stateName);
  return it == _statesDictionary.end() ? nullptr : it->second.Get();
}

void GameStatesManager::PushState(State stateName) {
  AState* state = FindState(stateName);
  if (!state) {
    LogMissing(stateName);
    return;
  }
  if (AState* top = TopState()) {
    top->Exit(state);
    state->Enter(top);
  } else {
    state->Enter(nullptr);
  }
  _stateStack.emplace_back(state);
}

void GameStatesManager::PopState() {
  if (_stateStack.size() <= 1) {
    Engine::Log::Error("Can't pop states, only one in stack.");
    return;
  }
  AState* top = _stateStack.back().Get();
  AState* below = _stateStack[_stateStack.size() - 2].Get();
  if (top) top->Exit(below);
  if (below) below->Enter(top);
  _stateStack.pop_back();
}

void GameStatesManager::SwitchState(State newState) {
  AState* to = FindState(newState);
  if (!to) {
    LogMissing(newState);
    return;
  }
  if (_stateStack.empty()) {
    // Only scene start pushes the first state; switching before it would have no state to
    // leave. Refused rather than guessed at.
    Engine::Log::Error("Can't switch to " + States::StateName(newState) + ", no state in stack.");
    return;
  }
  AState* top = _stateStack.back().Get();
  if (top) top->Exit(to);
  to->Enter(top);
  _stateStack.back() = Engine::Weak<AState>(to);
}

void GameStatesManager::Update() {
  if (AState* top = TopState()) top->Tick();
}

void GameStatesManager::FixedUpdate() {
  if (AState* top = TopState()) top->FixedTick();
}

void GameStatesManager::LateUpdate() {
  if (AState* top = TopState()) top->LateTick();
}

void GameStatesManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace Managers
