#pragma once
// The HUD's loot count during a run: a coin and the number of picks so far, which pops when
// it grows. Hidden outside an attempt (the menu, the result cards). Reads the LootTally the
// container holds; without one it stays hidden.
//
// Authored on the counter's node:
//   { "type": "LootCounter", "content": "@Path" (the node shown during a run, required),
//     "count": "@Path:Text" (required), "popScale": 1.4, "popDuration": 0.25 (seconds) }
#include "engine/core/Component.h"

namespace Engine {
class Text;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Controllers {
class LootTally;
}

namespace Ui::Components {

class LootCounter : public Engine::Component {
 public:
  // Scale of the content at the start of a pop, easing back to 1.
  float popScale = 1.4f;
  float popDuration = 0.25f;  // seconds, unscaled

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Inject(Engine::Di::Container& container) override;
  void Update() override;
  // The HUD hidden: the counter goes with it, so it never shows a stale count when the HUD
  // comes back at the menu.
  void OnDisable() override;

  // The count on show; -1 while hidden.
  int Shown() const { return _shown; }

  // For code-built counters (tests, tools).
  void SetTally(Controllers::LootTally* tally) { _tally = tally; }
  void SetContent(Engine::Node* content, Engine::Text* count) {
    _content = content;
    _count = count;
  }

 private:
  void Show(int haul);

  Controllers::LootTally* _tally = nullptr;
  Engine::Node* _content = nullptr;
  Engine::Text* _count = nullptr;
  int _shown = -1;
  float _popLeft = 0.0f;  // seconds of the pop still to play
};

}  // namespace Ui::Components
