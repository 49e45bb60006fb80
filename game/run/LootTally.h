#pragma once
// The run's loot: what the robber has picked in this attempt (the haul), and every haul a won
// level banked (the total, kept in the save under "LootKey" as the decimal text of the count,
// like "LevelKey"). A lost attempt's haul is not banked: its loot hangs in the windows again
// for the retry.
//
// A plain object made once per scene by the composition root. The game state starts and ends
// the count around each attempt; the complete state banks it as the win is saved.
#include <cstddef>  // Event.h uses std::max_align_t
#include <string_view>

#include <glm/vec3.hpp>

namespace Engine::Assets {
class Prefab;
}

namespace Controllers {

class LootTally {
 public:
  static constexpr std::string_view LootKey = "LootKey";

  LootTally() = default;
  ~LootTally();
  LootTally(const LootTally&) = delete;
  LootTally& operator=(const LootTally&) = delete;

  // Reads the saved total (0 when none or unreadable) and listens to picks; a second call
  // reads again and listens once.
  void Initialize();

  // An attempt begins: the haul is emptied and picks count from now on.
  void StartRun();
  // The attempt is over: later picks are not counted; the haul stays for the result card.
  void EndRun();
  // Adds the haul to the total and saves it. Called once per won attempt.
  void Bank();
  // The player starts over (the settings' reset): nothing banked, saved at once.
  void ResetTotal();

  bool Counting() const { return _counting; }
  int Haul() const { return _haul; }
  int Total() const { return _total; }

  // One pick (PickBonusState::OnLootPicked); public for code-built runs.
  void OnPicked(const Engine::Assets::Prefab* effect, glm::vec3 position);

 private:
  int _haul = 0;
  int _total = 0;
  bool _counting = false;
  bool _subscribed = false;
};

}  // namespace Controllers
