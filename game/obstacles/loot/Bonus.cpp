#include "game/obstacles/loot/Bonus.h"

#include <string_view>

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Random.h"

namespace Gameplay::Obstacles {

namespace {

// The component type the effects manager pops loot effects as.
constexpr std::string_view kLootEffectType = "LootEffect";

// Whether the template's root node (following nested prefab roots) carries a LootEffect.
bool RootHasLootEffect(const Engine::Assets::Prefab& prefab) {
  for (const Engine::Assets::detail::NodeDescription* root = &prefab.Description(); root;
       root = root->prefab ? &root->prefab->Description() : nullptr) {
    for (const auto& component : root->components)
      if (component.typeName == kLootEffectType) return true;
  }
  return false;
}

}  // namespace

void Bonus::LootItemPairs::ReadFields(Engine::Assets::FieldReader& fields) {
  // The variant is switched off when another is drawn: naming the bonus root would switch
  // off the whole bonus.
  if (const auto node = fields.Json().find("gameObject"); node != fields.Json().end() && node->is_string()) {
    const auto& text = node->get_ref<const std::string&>();
    if (text == "@" || text.starts_with("@:"))
      fields.Fail("gameObject", "expected a node below the bonus root, found the root itself");
  }
  fields.Require("gameObject", gameObject);
  fields.Require("effect", effect);
  if (!RootHasLootEffect(*effect))
    fields.Fail("effect", "expected a loot effect template (a prefab whose root has a LootEffect), found \"" +
                              effect->File() + "\" without one");
}

void Bonus::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("snapPoint", _snapPoint);
  fields.Require("items", _items);
  if (_items.empty()) fields.Fail("items", "expected at least one loot variant");
}

void Bonus::SetItems(std::vector<LootItemPairs> items) {
  _items = std::move(items);
  _itemIndex = 0;
  ShowOnly(_itemIndex);
}

void Bonus::Awake() { ShowOnly(_itemIndex); }

void Bonus::OnPop() {
  PoolObject::OnPop();
  if (_items.empty()) return;
  if (Engine::Node* shown = _items[_itemIndex].gameObject) shown->SetActive(false);
  _itemIndex = Engine::Random::Global().Range(0, static_cast<int>(_items.size()));
  if (Engine::Node* drawn = _items[_itemIndex].gameObject) drawn->SetActive(true);
}

void Bonus::Reset() {
  if (IsInPool()) return;
  GetNode().SetActive(true);
}

void Bonus::Hide() { GetNode().SetActive(false); }

glm::vec3 Bonus::SnapPosition() const { return (_snapPoint ? *_snapPoint : GetNode()).Position(); }

const Engine::Assets::Prefab* Bonus::Effect() const {
  return _items.empty() ? nullptr : _items[_itemIndex].effect.get();
}

void Bonus::ShowOnly(int index) {
  // Several variants may share a node; the one on show wins.
  for (int i = 0; i < static_cast<int>(_items.size()); ++i)
    if (_items[i].gameObject && i != index) _items[i].gameObject->SetActive(false);
  if (index < static_cast<int>(_items.size()) && _items[index].gameObject)
    _items[index].gameObject->SetActive(true);
}

}  // namespace Gameplay::Obstacles
