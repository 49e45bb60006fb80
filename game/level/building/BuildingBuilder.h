#pragma once
// Stacks the current level's building out of pooled pieces under the scene object named
// "Building": one basement at the bottom, the level's floors above it, the roof on top. Each
// piece keeps the container's x and z and sits on the one below it, raised by the height of
// the piece's root BoxCollider (its size along y, unscaled); every template's origin is at
// its bottom face, so the pieces meet without gaps.
//
// Exposes what the run needs of the building: the floors (obstacles go on their windows),
// the height range the robber travels (roof start point down to the basement's win point),
// the jump point at the escape car, the roof officer, and the renderers the level's colour
// paints.
//
// A plain object made once per scene by the composition root: Inject takes the scene from
// the container when it is bound there (or construct it with the scene), Initialize runs
// once before the first level.
#include <vector>

#include <glm/vec3.hpp>

#include "game/foundation/Vector3Bounds.h"

namespace Engine {
class MeshRenderer;
class Node;
class Scene;
}  // namespace Engine
namespace Engine::Di {
class Container;
}
namespace Gameplay::Obstacles {
class RoofPolice;
}
namespace Pool {
class PoolObject;
}
namespace Level {
struct LevelInfo;
}

namespace Level::Building {

class Basement;
class Floor;
class Roof;
struct BuildingInfo;

class BuildingBuilder {
 public:
  BuildingBuilder() = default;
  explicit BuildingBuilder(Engine::Scene& scene) : _scene(&scene) {}

  void Inject(Engine::Di::Container& container);
  void SetScene(Engine::Scene& scene) { _scene = &scene; }
  // Finds the container "Building" (an error is logged without one; pieces are then placed
  // as scene roots at the origin); empties the height range and the floor list.
  void Initialize();

  // Stacks basement, `info.floors` floors (none for 0 or fewer) and roof from
  // `info.building`, and sets HeightBounds. A building still standing from an earlier Build
  // is cleared first. Without a pool or a building style nothing is built (logged).
  void Build(const LevelInfo& info);
  // Every floor's windows closed, then basement, roof and floors back to the pool; the floor
  // list is emptied. The basement and roof stay referenced until the next Build.
  void Clear();

  // 1-based number from the bottom of the first floor whose InBounds holds; 0 for none.
  int GetFloorNumber(const glm::vec3& position) const;
  void ActivateRoofCollider(bool value);
  // The basement's FinishJumpPosition (the container's position without a basement).
  glm::vec3 FinishJumpPosition() const;
  // The roof's officer; null before the first Build.
  Gameplay::Obstacles::RoofPolice* RoofSpeaker() const;
  // 2 + 2 x floors entries: the roof's renderer, the basement's, then renderers[0] and [1] of
  // each floor, bottom first. An entry is null where a piece has no renderer.
  std::vector<Engine::MeshRenderer*> Renderers() const;

  // min: the basement's win point; max: the roof's start point (world positions).
  const Others::Vector3Bounds& HeightBounds() const { return _heightBounds; }
  const std::vector<Floor*>& Floors() const { return _floors; }
  Basement* GetBasement() const { return _basement; }
  Roof* GetRoof() const { return _roof; }
  Engine::Node* Container() const { return _container; }

  // The height a piece adds to the stack: its root BoxCollider's size along y; 0 (logged)
  // without one.
  static float PieceHeight(const Pool::PoolObject& piece);
  // Checks a building style's three templates the way Build uses them: each root carries
  // its piece component (Roof, Floor, Basement) and a BoxCollider of positive height. Throws
  // Engine::Assets::AssetError naming the template's file. For start-up, over every style the
  // level sets use.
  static void CheckTemplates(const BuildingInfo& info);

 private:
  Engine::Scene* _scene = nullptr;
  Engine::Node* _container = nullptr;
  Basement* _basement = nullptr;
  Roof* _roof = nullptr;
  Others::Vector3Bounds _heightBounds;
  std::vector<Floor*> _floors;
  bool _standing = false;  // built and not cleared since
};

}  // namespace Level::Building
