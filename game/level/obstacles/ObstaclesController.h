#pragma once
// Turns a level's obstacle layout into objects on the freshly built building, and wakes the
// helicopters during a run. Each layout record names a floor and what stands at its left,
// middle and right window: officers and loot open their window and get a lit room behind
// it, air conditioners sit at a closed window, a helicopter hovers in front of the floor
// whichever slot names it. Everything comes from the pool and goes back with Clear.
//
// Helicopters wake one per frame at most, from the top of the building down, each when the
// robber is no more than `showDistance` above it.
//
// Calling order (the environment controller): on each level load Reset, Clear, then, once
// the building is rebuilt, Load; Tick every frame of a run; Reset after a lost run.
//
// A plain object made once per scene by the composition root: Inject takes Settings, the
// character and the scene from the container; Initialize runs once before the first level.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/level/AdditionInfo.h"
#include "game/level/AdditionType.h"
#include "game/level/obstacles/AdditionTypePair.h"

namespace Engine {
class Node;
class Scene;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
class Prefab;
}  // namespace Engine::Assets
namespace Engine::Di {
class Container;
}
namespace Gameplay::Character {
class CharacterController;
}
namespace Gameplay::Obstacles {
class Helicopter;
}
namespace Pool {
class PoolObject;
}
namespace Level::Building {
class Floor;
}

namespace Level {

struct LevelsSet;

class ObstaclesController {
 public:
  struct Settings {
    // World-unit height above a helicopter at which the descending robber wakes it (>= 0).
    float showDistance = 11.0f;
    // Height of a helicopter above its floor's origin, world units.
    float lightYOffset = 0.0f;
    // World z every helicopter hovers at (absolute, not added to the floor's z).
    float helicopterZOffset = 0.0f;
    // The lit room placed behind every opened window.
    std::shared_ptr<const Engine::Assets::Prefab> room;
    // The template of each type; each type at most once.
    std::vector<AdditionTypePair> additionTypePairs;
    // The file the record was read from, for start-up checks ("" for code-built records).
    std::string file;

    // Authored ("settings/obstacles/obstacles"): { "showDistance": 11, "lightYOffset": 1.5,
    // "helicopterZOffset": -4, "room": "prefabs/...", "additionTypePairs": [ { "type": ...,
    // "template": ... }, ... ] }. "room" and "additionTypePairs" are required. Every template
    // is checked: a PoolObject kind on its root, a Helicopter for "Helicopter", a Police for
    // the police types.
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  // For start-up, over the level sets in play: every type a layout uses has a template.
  // Throws Engine::Assets::AssetError naming the settings file, its "/additionTypePairs" and
  // the first set (by its index in play order), level and floor that need the missing type.
  static void CheckLayouts(const Settings& settings,
                           const std::vector<std::shared_ptr<const LevelsSet>>& sets);

  ObstaclesController() = default;
  explicit ObstaclesController(Settings settings) : _settings(std::move(settings)) {}

  void Inject(Engine::Di::Container& container);
  // For code-built scenes (tests, tools); the container sets these through Inject.
  void SetScene(Engine::Scene& scene) { _scene = &scene; }
  void SetCharacter(Gameplay::Character::CharacterController* character) { _character = character; }

  // Once: the container is the scene object "Additions" (logged when missing; objects are
  // then placed as scene roots), the lists emptied, the type map built.
  void Initialize();
  // Fills the type map from additionTypePairs in array order.
  void LoadAdditions();

  // Places a level's layout on `floors` (bottom first, as the builder lists them). Records
  // are placed in floor order (stable: records of one floor keep their order). A record for
  // a floor the building lacks is logged and skipped.
  void Load(const std::vector<Building::Floor*>& floors, std::vector<AdditionInfo> additions);
  // Places every record in the given order.
  void Create(const std::vector<Building::Floor*>& floors, const std::vector<AdditionInfo>& infos);
  // Places one slot. A type without a template is logged and nothing is placed.
  void TryPlaceAddition(Building::Floor& floor, int window, AdditionType type);
  static bool CanOpenWindow(AdditionType type);
  void PlaceHelicopter(const glm::vec3& floorPosition);
  void PlaceRoom(const glm::vec3& position);
  void PlaceAddition(const glm::vec3& position, AdditionType type);

  // Every frame of a run.
  void Tick() { TryActivate(); }
  // Wakes at most one helicopter: the next one down, once the robber is within showDistance
  // above it.
  void TryActivate();
  // Everything placed back to the pool: the additions, then the helicopters.
  void Clear();
  // Helicopter countdown restarted at the top; every addition, then every helicopter, back to
  // its start state.
  void Reset();

  const Settings& GetSettings() const { return _settings; }
  Engine::Node* Container() const { return _container; }
  // Rooms, officers, air conditioners and loot, in placement order.
  const std::vector<Pool::PoolObject*>& Additions() const { return _additions; }
  // Lowest floor first.
  const std::vector<Gameplay::Obstacles::Helicopter*>& Helicopters() const { return _helicopters; }
  // Index of the next helicopter to wake; below 0 when all are awake.
  int NextHelicopter() const { return _index; }
  // The template for `type`; null for a type without one.
  const Engine::Assets::Prefab* TemplateFor(AdditionType type) const;

 private:
  Settings _settings;
  Gameplay::Character::CharacterController* _character = nullptr;
  Engine::Scene* _scene = nullptr;
  Engine::Node* _container = nullptr;
  std::map<AdditionType, std::shared_ptr<const Engine::Assets::Prefab>> _additionsDictionary;
  std::vector<Pool::PoolObject*> _additions;
  std::vector<Gameplay::Obstacles::Helicopter*> _helicopters;
  int _index = -1;
};

}  // namespace Level
