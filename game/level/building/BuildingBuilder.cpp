/*
 * Builds a level's house from pooled pieces by moving one point upward. Build places basement,
 * floors and roof at that point, raising it by the collider heights, and records the height range;
 * Clear closes the windows and gives the pieces back. Both share the piece pointers and the
 * standing flag, which lets a second Build clear the first. Initialize must run once the scene is
 * known and before Build, which reads the container it finds. CheckTemplates tries out a style's
 * templates in a scratch scene, without the pool.
 */
#include "game/level/building/BuildingBuilder.h"

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/PoolManager.h"
#include "game/level/BuildingInfo.h"
#include "game/level/LevelInfo.h"
#include "game/level/building/Basement.h"
#include "game/level/building/Floor.h"
#include "game/level/building/Roof.h"

namespace Level::Building {

namespace {
constexpr const char* kContainerName = "Building";
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Gives null for a missing piece too, so the renderer list keeps its slot.
Engine::MeshRenderer* PieceRenderer(const Pool::PoolObject* piece) {
  return piece ? piece->GetNode().GetInChildren<Engine::MeshRenderer>(true) : nullptr;
}

// Instantiates `templ` asleep (under an inactive holder in a scratch scene) and checks its root.
template <typename Piece>
void CheckTemplate(const Engine::Assets::Prefab& templ, const char* role, const char* component) {
  Engine::Assets::ComponentRegistry* registry = templ.Context().Database().Components();
  if (!registry) return;  // the prefab could not have loaded without one
  Engine::Scene scratch;
  Engine::Node& holder = scratch.CreateNode("holder");
  holder.SetActive(false);
  Engine::Node& root = templ.Instantiate(scratch, *registry, &holder);
  if (!root.Get<Piece>())
    templ.Context().Fail("/components", std::string("a building's ") + role + " template needs a \"" +
                                            component + "\" component on its root node");
  const auto* box = root.Get<Engine::BoxCollider>();
  if (!box)
    templ.Context().Fail("/components", std::string("a building's ") + role +
                                            " template needs a \"BoxCollider\" on its root node (its "
                                            "height is the piece's height in the stack)");
  // Written as a negated comparison so that a NaN height is refused along with 0 and negative
  // ones.
  if (!(box->Size().y > 0.0f))
    templ.Context().Fail("/components", std::string("the ") + role +
                                            " template's BoxCollider must be taller than 0, found " +
                                            std::to_string(box->Size().y));
}
}  // namespace

void BuildingBuilder::Inject(Engine::Di::Container& container) {
  // A scene given through the constructor or SetScene wins over the one in the container.
  if (!_scene) _scene = container.TryResolve<Engine::Scene>();
}

void BuildingBuilder::Initialize() {
  _container = _scene ? _scene->Find(kContainerName) : nullptr;
  if (!_container)
    Engine::Log::Error(std::string("BuildingBuilder: the scene has no object named \"") + kContainerName +
                       "\"; the building is placed at the origin");
  _heightBounds = Others::Vector3Bounds{};
  _floors.clear();
}

float BuildingBuilder::PieceHeight(const Pool::PoolObject& piece) {
  if (const auto* box = piece.GetNode().Get<Engine::BoxCollider>()) return box->Size().y;
  Engine::Log::Error("building piece '" + piece.Group() +
                     "' has no BoxCollider on its root; it adds no height");
  return 0.0f;
}

void BuildingBuilder::Build(const LevelInfo& info) {
  if (_standing) Clear();
  const BuildingInfo* style = info.building.get();
  Pool::PoolManager* pool = Pool::PoolManager::Instance();
  if (!style || !style->roof || !style->floor || !style->basement || !pool) {
    Engine::Log::Error(!pool
                           ? "BuildingBuilder: no PoolManager in the scene; nothing is built"
                           : "BuildingBuilder: the level names no complete building style; nothing is built");
    return;
  }
  // Set before the first piece is taken, so that a build cut short by a failing piece is still
  // cleared by the next one.
  _standing = true;
  // p is the bottom of the next piece. With the container at y 0, a basement 4 high and two floors
  // 3 high, the floors stand at 4 and 7 and the roof at 10.
  glm::vec3 p = _container ? _container->Position() : glm::vec3(0.0f);

  _basement = pool->PopOrCreate<Basement>(*style->basement, p, kIdentity, _container);
  const glm::vec3 bottom = _basement ? _basement->WinPosition() : p;
  if (_basement) p.y += PieceHeight(*_basement);

  float floorHeight = 0.0f;
  for (int k = 0; k < info.floors; ++k) {
    Floor* floor = pool->PopOrCreate<Floor>(*style->floor, p, kIdentity, _container);
    if (!floor) break;  // the pool logged why; more of them would fail the same way
    // Only the first floor is measured; the others come from the same template and add the same
    // height.
    if (_floors.empty()) floorHeight = PieceHeight(*floor);
    _floors.push_back(floor);
    p.y += floorHeight;
  }

  _roof = pool->PopOrCreate<Roof>(*style->roof, p, kIdentity, _container);
  if (_roof) p.y += PieceHeight(*_roof);

  // Without a roof, p is the top of the last piece placed and closes the range.
  _heightBounds = Others::Vector3Bounds{bottom, _roof ? _roof->StartPosition() : p};
}

void BuildingBuilder::Clear() {
  // Floors are reset while they are still out of the pool, so their windows are closed before they
  // go back. The list is emptied last because both branches below read it.
  for (Floor* floor : _floors)
    if (floor) floor->Reset();
  if (_basement) _basement->Push();
  if (_roof) _roof->Push();
  if (Pool::PoolManager* pool = Pool::PoolManager::Instance())
    pool->ClearList(_floors);
  else
    for (Floor* floor : _floors)
      if (floor) floor->Push();  // switches it off and logs the missing pool
  _floors.clear();
  _standing = false;
}

int BuildingBuilder::GetFloorNumber(const glm::vec3& position) const {
  // The search starts at the bottom, so a point that two floors both claim belongs to the lower
  // one. Index 0 becomes floor 1, which leaves 0 to mean no floor.
  for (std::size_t i = 0; i < _floors.size(); ++i)
    if (_floors[i] && _floors[i]->InBounds(position)) return static_cast<int>(i) + 1;
  return 0;
}

void BuildingBuilder::ActivateRoofCollider(bool value) {
  if (_roof) _roof->ActivateCollider(value);
}

glm::vec3 BuildingBuilder::FinishJumpPosition() const {
  if (_basement) return _basement->FinishJumpPosition();
  return _container ? _container->Position() : glm::vec3(0.0f);
}

Gameplay::Obstacles::RoofPolice* BuildingBuilder::RoofSpeaker() const {
  return _roof ? _roof->Speaker() : nullptr;
}

std::vector<Engine::MeshRenderer*> BuildingBuilder::Renderers() const {
  std::vector<Engine::MeshRenderer*> renderers;
  renderers.reserve(2 + 2 * _floors.size());
  renderers.push_back(PieceRenderer(_roof));
  renderers.push_back(PieceRenderer(_basement));
  // Each floor fills its slots even when it has fewer renderers, so positions stay fixed: roof at
  // 0, basement at 1, first floor from 2, second from 4. The floor pointer needs no null test,
  // since Build adds no null to the list.
  for (const Floor* floor : _floors) {
    const auto& own = floor->Renderers();
    for (std::size_t i = 0; i < Floor::kPaintedRenderers; ++i)
      renderers.push_back(i < own.size() ? own[i] : nullptr);
  }
  return renderers;
}

void BuildingBuilder::CheckTemplates(const BuildingInfo& info) {
  if (info.basement) CheckTemplate<Basement>(*info.basement, "basement", "Basement");
  if (info.floor) CheckTemplate<Floor>(*info.floor, "floor", "Floor");
  if (info.roof) CheckTemplate<Roof>(*info.roof, "roof", "Roof");
}

}  // namespace Level::Building
