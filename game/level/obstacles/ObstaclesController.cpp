/*
 * Checks obstacle settings at load, then places each level's obstacles from pooled templates and
 * wakes its helicopters. Initialize turns the settings into the type map that TemplateFor
 * searches, so it has to run before Load. Load sorts the records and passes them through Create to
 * TryPlaceAddition, which picks a placing method for each slot. Placed objects are remembered in
 * two lists, one for helicopters and one for the rest, and Clear and Reset work on those lists.
 * _index points into the helicopter list and counts down as TryActivate wakes them.
 */
#include "game/level/obstacles/ObstaclesController.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "game/character/controller/CharacterController.h"
#include "game/foundation/PoolManager.h"
#include "game/level/LevelsSet.h"
#include "game/level/building/Floor.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/police/Police.h"

namespace Level {

namespace {
constexpr const char* kContainerName = "Additions";
// glm's quaternion constructor takes w first, so this is no rotation.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

bool IsPolice(AdditionType type) {
  return type == AdditionType::PoliceRight || type == AdditionType::PoliceLeft;
}

// Instantiates `templ` asleep (under an inactive holder in a scratch scene) and checks that
// its root carries the component the controller pops it as. `jsonPath` is where the
// settings name it.
template <typename Kind>
void CheckKind(const Engine::Assets::Prefab& templ, const Engine::Assets::LoadContext& settings,
               const std::string& jsonPath, const char* kindName) {
  Engine::Assets::ComponentRegistry* registry = templ.Context().Database().Components();
  if (!registry) return;  // the prefab could not have loaded without one
  Engine::Scene scratch;
  Engine::Node& holder = scratch.CreateNode("holder");
  holder.SetActive(false);
  Engine::Node& root = templ.Instantiate(scratch, *registry, &holder);
  // Only the root is searched; a matching component on a child node does not satisfy the check.
  if (!root.Get<Kind>())
    settings.Fail(jsonPath, "the template \"" + templ.Context().AssetPath() + "\" needs a \"" + kindName +
                                "\" component on its root node");
}
}  // namespace

void ObstaclesController::Settings::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("showDistance", showDistance);
  // Written as a negated comparison so that NaN is refused as well; a plain "< 0" test would let
  // it through.
  if (!(showDistance >= 0.0f))
    fields.Fail("showDistance", "must be 0 or more, found " + std::to_string(showDistance));
  fields.Read("lightYOffset", lightYOffset);
  fields.Read("helicopterZOffset", helicopterZOffset);
  fields.Require("room", room);
  fields.Require("additionTypePairs", additionTypePairs);

  const Engine::Assets::LoadContext& context = fields.Context();
  // Kept for CheckLayouts, which runs without a reader and still has to name the settings file in
  // its error.
  file = context.File();
  const std::string base = fields.Path().ToString();
  CheckKind<Pool::PoolObject>(*room, context, base + "/room", "PoolObject");
  for (std::size_t i = 0; i < additionTypePairs.size(); ++i) {
    const AdditionTypePair& pair = additionTypePairs[i];
    const std::string where = base + "/additionTypePairs/" + std::to_string(i);
    // Each entry is compared with those before it, so a repeat is reported at the later one: if
    // entries 0 and 2 share a type, the error points at entry 2 and mentions entry 0.
    for (std::size_t j = 0; j < i; ++j)
      if (additionTypePairs[j].type == pair.type)
        context.Fail(where + "/type", "\"" + std::string(AdditionTypeName(pair.type)) +
                                          "\" already has a template (entry " + std::to_string(j) + ")");
    if (pair.type == AdditionType::Helicopter)
      CheckKind<Gameplay::Obstacles::Helicopter>(*pair.templ, context, where + "/template", "Helicopter");
    else if (IsPolice(pair.type))
      CheckKind<Gameplay::Obstacles::Police>(*pair.templ, context, where + "/template", "Police");
    else
      CheckKind<Pool::PoolObject>(*pair.templ, context, where + "/template", "PoolObject");
  }
}

void ObstaclesController::CheckLayouts(const Settings& settings,
                                       const std::vector<std::shared_ptr<const LevelsSet>>& sets) {
  // Searches the settings directly rather than through TemplateFor, because this static check has
  // no controller and so no type map.
  auto hasTemplate = [&settings](AdditionType type) {
    for (const AdditionTypePair& pair : settings.additionTypePairs)
      if (pair.type == type && pair.templ) return true;
    return false;
  };
  for (std::size_t set = 0; set < sets.size(); ++set) {
    // A null set is skipped but still counts, so the set numbers in messages keep matching the
    // play order.
    if (!sets[set]) continue;
    const std::vector<LevelInfo>& levels = sets[set]->levels;
    for (std::size_t level = 0; level < levels.size(); ++level)
      for (const AdditionInfo& record : levels[level].obstacles) {
        if (!record.info) continue;
        // Messages number sets and levels from 1: index 4 in the first set is reported as level 5
        // of level set 1.
        for (AdditionType type : {record.info->left, record.info->mid, record.info->right})
          if (type != AdditionType::None && !hasTemplate(type))
            throw Engine::Assets::AssetError(settings.file, "/additionTypePairs",
                                             "no template for \"" + std::string(AdditionTypeName(type)) +
                                                 "\", which level " + std::to_string(level + 1) +
                                                 " of level set " + std::to_string(set + 1) +
                                                 " uses on floor " + std::to_string(record.floor));
      }
  }
}

void ObstaclesController::Inject(Engine::Di::Container& container) {
  // Settings in the container replace those from the constructor, while a character or scene set
  // beforehand is kept.
  if (const Settings* settings = container.TryResolve<Settings>()) _settings = *settings;
  if (!_character) _character = container.TryResolve<Gameplay::Character::CharacterController>();
  if (!_scene) _scene = container.TryResolve<Engine::Scene>();
}

void ObstaclesController::Initialize() {
  _container = _scene ? _scene->Find(kContainerName) : nullptr;
  if (!_container)
    Engine::Log::Error(std::string("ObstaclesController: the scene has no object named \"") + kContainerName +
                       "\"; obstacles are placed as scene roots");
  // The lists are dropped without handing their objects back to the pool, so this belongs before
  // the first Load; later levels use Clear.
  _additions.clear();
  _helicopters.clear();
  _index = -1;
  LoadAdditions();
}

void ObstaclesController::LoadAdditions() {
  // Starting from an empty map matters because emplace never overwrites: an old entry would
  // otherwise win over the new settings. Pairs without a template are left out, so TemplateFor
  // gives null for them.
  _additionsDictionary.clear();
  // Loading rejects repeated types; should a code-built record repeat one, the first wins.
  for (const AdditionTypePair& pair : _settings.additionTypePairs)
    if (pair.templ) _additionsDictionary.emplace(pair.type, pair.templ);
}

const Engine::Assets::Prefab* ObstaclesController::TemplateFor(AdditionType type) const {
  const auto found = _additionsDictionary.find(type);
  // The pointer is borrowed; the shared pointers in the map and the settings keep the prefab
  // alive.
  return found == _additionsDictionary.end() ? nullptr : found->second.get();
}

void ObstaclesController::Load(const std::vector<Building::Floor*>& floors,
                               std::vector<AdditionInfo> additions) {
  // Returning here leaves _index alone, which is right after Clear has set it to -1.
  if (additions.empty()) return;
  // Stable, so records of one floor are placed in their authored order.
  std::stable_sort(additions.begin(), additions.end(), AdditionInfoComparer{});
  // The records are sorted by now, so helicopters join their list from the lowest floor up. Create
  // itself does not sort; a direct caller has to supply that order.
  Create(floors, additions);
  // Points at the highest helicopter: with three placed it starts at 2, and with none it is -1.
  // Load adds to the lists without emptying them, so Clear must come first or the last level's
  // helicopters would be counted too.
  _index = static_cast<int>(_helicopters.size()) - 1;
}

void ObstaclesController::Create(const std::vector<Building::Floor*>& floors,
                                 const std::vector<AdditionInfo>& infos) {
  for (const AdditionInfo& record : infos) {
    // Level loading keeps floors in range; a record that is not (a code-built level, a
    // building with fewer floors) must not reach past the list.
    if (record.floor < 1 || record.floor > static_cast<int>(floors.size()) || !floors[record.floor - 1]) {
      // A null entry in the floor list is reported the same way as a number out of range.
      Engine::Log::Error("ObstaclesController: no floor " + std::to_string(record.floor) +
                         " in a building of " + std::to_string(floors.size()) +
                         " floors; its obstacles are skipped");
      continue;
    }
    // A record without a layout places nothing and is not logged.
    if (!record.info) continue;
    // Records number floors from 1, so floor 1 is floors[0].
    Building::Floor& floor = *floors[record.floor - 1];
    TryPlaceAddition(floor, 0, record.info->left);
    TryPlaceAddition(floor, 1, record.info->mid);
    TryPlaceAddition(floor, 2, record.info->right);
  }
}

bool ObstaclesController::CanOpenWindow(AdditionType type) {
  return type == AdditionType::PoliceRight || type == AdditionType::PoliceLeft || type == AdditionType::Bonus;
}

void ObstaclesController::TryPlaceAddition(Building::Floor& floor, int window, AdditionType type) {
  if (type == AdditionType::None) return;
  // None has already returned, so a missing template here means the settings lack a type that the
  // layout uses.
  if (!TemplateFor(type)) {
    // Without this check the window would open on an empty room.
    Engine::Log::Error("ObstaclesController: no template for \"" + std::string(AdditionTypeName(type)) +
                       "\"; nothing is placed");
    return;
  }
  // Handled before any window is looked up, so a helicopter leaves the slot's window as it was.
  if (type == AdditionType::Helicopter) {
    PlaceHelicopter(floor.Position());
    return;
  }
  // For a window the floor lacks this is the floor's own position, so the object is still placed,
  // at the floor's origin.
  const glm::vec3 position = floor.GetWindowPosition(window);
  if (CanOpenWindow(type)) {
    floor.OpenWindow(window);
    // The room goes in ahead of its occupant, which fixes their order in _additions and so the
    // order in which Reset visits them.
    PlaceRoom(position);
  }
  const glm::vec3 at = floor.Position();
  std::ostringstream line;
  line << "(" << at.x << ", " << at.y << ", " << at.z << ") " << window << " " << AdditionTypeName(type);
  Engine::Log::Info(line.str());
  PlaceAddition(position, type);
}

void ObstaclesController::PlaceHelicopter(const glm::vec3& floorPosition) {
  Pool::PoolManager* pool = Pool::PoolManager::Instance();
  const Engine::Assets::Prefab* templ = TemplateFor(AdditionType::Helicopter);
  if (!pool || !templ) return;
  // For a floor at y 12 with lightYOffset 1.5 and helicopterZOffset -4, the helicopter hovers at y
  // 13.5 and z -4; only x is taken from the floor unchanged.
  const glm::vec3 at(floorPosition.x, floorPosition.y + _settings.lightYOffset, _settings.helicopterZOffset);
  if (auto* helicopter =
          pool->PopOrCreate<Gameplay::Obstacles::Helicopter>(*templ, at, kIdentity, _container))
    _helicopters.push_back(helicopter);
}

void ObstaclesController::PlaceRoom(const glm::vec3& position) {
  Pool::PoolManager* pool = Pool::PoolManager::Instance();
  if (!pool || !_settings.room) return;
  if (auto* room = pool->PopOrCreate<Pool::PoolObject>(*_settings.room, position, kIdentity, _container))
    _additions.push_back(room);
}

void ObstaclesController::PlaceAddition(const glm::vec3& position, AdditionType type) {
  Pool::PoolManager* pool = Pool::PoolManager::Instance();
  const Engine::Assets::Prefab* templ = TemplateFor(type);
  if (!pool || !templ) return;
  Pool::PoolObject* object = pool->PopOrCreate<Pool::PoolObject>(*templ, position, kIdentity, _container);
  if (!object) return;
  // Recorded before the police checks below, so Clear also returns an object whose template turns
  // out to have no Police.
  _additions.push_back(object);
  if (!IsPolice(type)) return;
  auto* police = dynamic_cast<Gameplay::Obstacles::Police*>(object);
  if (!police) {
    Engine::Log::Error("ObstaclesController: the \"" + std::string(AdditionTypeName(type)) +
                       "\" template has no Police on its root");
    return;
  }
  // A popped officer may have served an earlier level, so its state is restored before the
  // direction and position for this window are set.
  police->Reset();
  // Only the two police types get this far, so 1 stands for PoliceRight.
  police->direction = type == AdditionType::PoliceLeft ? -1 : 1;
  // Reset puts the officer's parts back; the root goes to the window again after it.
  police->SetPosition(position);
}

void ObstaclesController::TryActivate() {
  // Once the lowest helicopter is awake _index is -1, and this stops every later call until Load
  // or Reset sets it again.
  if (_index < 0 || _helicopters.empty()) return;
  if (!_character) return;
  const float y = _character->Position().y;
  // PlaceHelicopter stores no null pointers, so the entry is used without a check.
  Gameplay::Obstacles::Helicopter* helicopter = _helicopters[static_cast<std::size_t>(_index)];
  // With showDistance 11, a helicopter at y 40 wakes once the robber is at y 51 or lower. Only the
  // entry at _index is tested, so those below wait until it has been woken, even if several are
  // already in range.
  if (helicopter->Position().y >= y - _settings.showDistance) {
    helicopter->Activate();
    --_index;
  }
}

void ObstaclesController::Clear() {
  // Without a pool there is nowhere to return the objects, so only the pointers are dropped.
  if (Pool::PoolManager* pool = Pool::PoolManager::Instance()) {
    pool->ClearList(_additions);
    pool->ClearList(_helicopters);
  } else {
    _additions.clear();
    _helicopters.clear();
  }
  // Nothing is left to wake.
  _index = -1;
}

void ObstaclesController::Reset() {
  // Restarts the countdown over the helicopters still placed, so a lost run can be replayed
  // without another Load. On a level load, Clear follows and sets it back to -1.
  _index = static_cast<int>(_helicopters.size()) - 1;
  for (Pool::PoolObject* addition : _additions)
    if (addition) addition->Reset();
  for (Gameplay::Obstacles::Helicopter* helicopter : _helicopters)
    if (helicopter) helicopter->Reset();
}

}  // namespace Level
