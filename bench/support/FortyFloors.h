#pragma once
// The game scene on its largest kind of level, for the benchmarks: 40 floors with an obstacle
// on every other floor (officers, loot, air conditioners, helicopters), and the robber brought
// down among the upper floors' obstacles and left hanging there (finger lifted), so each
// further frame is a steady frame of play: input, physics, states, helicopters sweeping,
// camera, rope, particles, UI. Or brought down near the bottom, on a rope of about 100 m.
#include <cstdio>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/flow/GameStatesManager.h"

namespace Bench {

// `helicoptersBelow`: the helicopters fly only below that floor (police take their places
// above), so a robber going straight down can pass the upper floors.
inline nlohmann::json FortyFloors(int helicoptersBelow = 41) {
  auto floors = nlohmann::json::array();
  for (int floor = 2; floor <= 40; floor += 2)
    floors.push_back({{"floor", floor},
                      {"left", floor % 6 == 0 && floor < helicoptersBelow ? "Helicopter" : "PoliceLeft"},
                      {"mid", floor % 4 == 0 ? "Bonus" : "None"},
                      {"right", floor % 8 == 0 ? "AirConditioner" : "None"}});
  return {{"building", "levels/buildings/brick"}, {"levels", {{{"floors", 40}, {"obstacles", floors}}}}};
}

// The game scene with the forty-floor level as its only level. Null, with `error` set, when
// it cannot open (e.g. no display for a windowed session).
inline std::unique_ptr<App::Session> OpenFortyFloors(App::Options options, std::string& error,
                                                     int helicoptersBelow = 41) {
  options.scene.clear();  // the game scene
  int status = 0;
  return App::Session::Open(
      options, status, error, [helicoptersBelow](Engine::Assets::AssetDatabase& database) {
        database.SetJson("levels/bench", FortyFloors(helicoptersBelow));
        database.SetJson("settings/levels", {{"skipSets", 0}, {"sets", {"levels/bench"}}});
      });
}

inline bool InGame() {
  return Managers::GameStatesManager::Instance()->TopState()->Name() == States::State::Game;
}

// From the menu: hold through the roof exchange and a few floors of descent, then let go and
// let the robber settle. False, with `error` set, when the attempt ended on the way.
inline bool DescendAmongObstacles(App::Session& session, std::string& error) {
  for (int i = 0; i < 5; ++i) session.Step();
  const glm::vec2 hold{270.0f, 200.0f};  // the menu's hold point, pixels from bottom-left
  Engine::Input::Queue({Engine::InputEvent::Type::PointerDown, hold});
  for (int i = 0; i < 420; ++i) {
    session.Step();
    if (!InGame()) break;
  }
  Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, hold});
  for (int i = 0; i < 120; ++i) session.Step();
  if (!InGame()) error = "the attempt ended before the robber stopped";
  return error.empty();
}

// From the menu of a level opened with helicoptersBelow = 8: hold straight down past the
// upper floors to `stopY` (m; the roof is at 125), about floor 9 for the default, above the
// lowest helicopter, then let go and let the robber settle there on a rope of about 100 m.
// False, with `error` set, when the attempt ended on the way.
inline bool DescendNearTheBottom(App::Session& session, std::string& error, float stopY = 27.0f) {
  const Engine::Node* robber = session.GetScene().Find("Robber");
  if (!robber) {
    error = "no robber in the scene";
    return false;
  }
  for (int i = 0; i < 5; ++i) session.Step();
  const glm::vec2 hold{270.0f, 200.0f};
  Engine::Input::Queue({Engine::InputEvent::Type::PointerDown, hold});
  for (int i = 0; i < 6000 && InGame() && robber->Position().y > stopY; ++i) session.Step();
  Engine::Input::Queue({Engine::InputEvent::Type::PointerUp, hold});
  for (int i = 0; i < 120; ++i) session.Step();
  if (!InGame()) error = "the attempt ended before the robber stopped near the bottom";
  return error.empty();
}

}  // namespace Bench
