#pragma once
// Teaches what the tutorial levels bring in, the first time each appears: a hand pressing on
// the menu (hold), a hand swinging sideways as the descent begins (drag), "Kick him!" when an
// officer first leans out, a word on the loot when the first one comes near and on the
// searchlight when a helicopter first sweeps it. One hint at a time (the kick, being urgent,
// takes over from any other); each is shown once ever: closing it marks it seen in the save
// (HintsKey, the decimal text of a bit mask, bit n for Hint n). Levels past the tutorial
// (LevelsManager::InTutorial) show none.
//
// A hint is open while its moment lasts: the hold hint while the menu shows, the others for
// `showDuration` seconds of the run (a run that ends first closes them too), the kick's only
// until no officer leans out any more (kicked, say), after a short read.
//
// Authored on a UI node above the HUD and the menu, below the result panels:
//   { "type": "TutorialHints", "hold": "@Path", "drag": "@Path", "kick": "@Path",
//     "loot": "@Path", "helicopter": "@Path" (each the node of one hint, hidden at start;
//     optional), "holdHand": "@Path", "dragHand": "@Path" (the hands that move, optional),
//     "showDuration": 3 (seconds), "lootDistance": 6 (world units above a loot at which its
//     hint shows), "dragSwing": 110 (reference pixels either side) }
// The container injects the levels manager, the obstacle placement, the robber and the run.
#include <array>
#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}
namespace Level {
class LevelsManager;
class ObstaclesController;
}  // namespace Level
namespace Gameplay::Character {
class CharacterController;
}
namespace Controllers {
class EnvironmentController;
}

namespace Presentation {

class TutorialHints : public Engine::Component {
 public:
  static constexpr std::string_view HintsKey = "HintsKey";

  enum class Hint : std::uint8_t { Hold, Drag, Kick, Loot, Helicopter, None };
  static constexpr std::size_t kHintCount = static_cast<std::size_t>(Hint::None);

  float showDuration = 3.0f;  // seconds, unscaled
  float lootDistance = 6.0f;  // world units
  float dragSwing = 110.0f;   // reference pixels

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Inject(Engine::Di::Container& container) override;
  // Reads which hints were seen; every hint node hidden.
  void Awake() override;
  void Update() override;

  Hint Showing() const { return _showing; }
  bool Seen(Hint hint) const { return (_seen & Bit(hint)) != 0; }
  // The player starts over (the settings' reset): every hint shows again, saved at once.
  void ForgetSeen();

 private:
  static int Bit(Hint hint) { return 1 << static_cast<int>(hint); }
  // Whether the thing `hint` teaches is on screen now.
  bool Appears(Hint hint) const;
  bool StillOpen() const;
  bool OfficerLeaningOut() const;
  bool LootNear() const;
  bool HelicopterSweeping() const;
  void Show(Hint hint);
  // Hides the open hint and saves it as seen.
  void Close();
  void Animate();

  std::array<Engine::Node*, kHintCount> _nodes{};
  Engine::Node* _holdHand = nullptr;
  Engine::Node* _dragHand = nullptr;
  glm::vec2 _dragHandHome{0.0f};
  Level::LevelsManager* _levels = nullptr;
  Level::ObstaclesController* _obstacles = nullptr;
  Gameplay::Character::CharacterController* _character = nullptr;
  Controllers::EnvironmentController* _environment = nullptr;
  int _seen = 0;
  Hint _showing = Hint::None;
  float _shownFor = 0.0f;  // seconds the open hint has shown
};

}  // namespace Presentation
