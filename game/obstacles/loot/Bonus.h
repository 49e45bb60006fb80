#pragma once
// Loot hanging in an opened window. A bonus carries several authored variants (a bag, gold
// bars, a stack of cash, ...) and shows one of them, drawn anew each time the pool places
// it; each variant names the loot effect that bursts where the robber picks it up.
//
// Its trigger volume, on the bonus node or a child, is tagged "Bonus": the robber's move
// state takes the Bonus from that collider's node or its nearest ancestor that has one.
//
// Life of one bonus: placed and visible (OnPop), picked and hidden (Hide), visible again
// with the same variant after a lost run (Reset), idle in the pool after the level is
// cleared. While it is visible exactly one variant object is active.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "game/foundation/PoolObject.h"

namespace Engine::Assets {
class FieldReader;
class Prefab;
}  // namespace Engine::Assets

namespace Gameplay::Obstacles {

class Bonus : public Pool::PoolObject {
 public:
  // One variant: the node inside the bonus that shows it, and the LootEffect template played
  // when it is picked.
  struct LootItemPairs {
    Engine::Node* gameObject = nullptr;
    std::shared_ptr<const Engine::Assets::Prefab> effect;

    // Authored: "gameObject": "@Path" (a node below the bonus root), "effect":
    // "prefabs/loot/..." (a prefab whose root has a LootEffect).
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  // Authored: "snapPoint": "@Path" (where the robber is pulled to), "items": [ { ... }, ... ]
  // (at least one variant).
  void ReadFields(Engine::Assets::FieldReader& fields);
  // Shows only the variant at the current index, whatever the template left active.
  void Awake() override;

  // Switched on, then the variant on show is swapped for one drawn uniformly from all of them
  // (it may be the same one again).
  void OnPop() override;
  // Visible again after a lost run, with the variant it had. An idle bonus in the pool stays
  // switched off.
  void Reset() override;
  // Picked: switched off until the next Reset or OnPop.
  void Hide();

  // World position of the snap point (of the bonus itself without one).
  glm::vec3 SnapPosition() const;
  // The effect template of the variant on show; null only for a bonus without variants.
  const Engine::Assets::Prefab* Effect() const;

  // For code-built bonuses (tests, tools); authored ones read these from their fields.
  void SetSnapPoint(Engine::Node* snapPoint) { _snapPoint = snapPoint; }
  void SetItems(std::vector<LootItemPairs> items);

  const std::vector<LootItemPairs>& Items() const { return _items; }
  // Index in Items() of the variant on show.
  int ItemIndex() const { return _itemIndex; }

 private:
  void ShowOnly(int index);

  Engine::Node* _snapPoint = nullptr;
  std::vector<LootItemPairs> _items;
  int _itemIndex = 0;
};

}  // namespace Gameplay::Obstacles
