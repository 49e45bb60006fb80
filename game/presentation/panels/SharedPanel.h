#pragma once
// The HUD of the menu and the run: the level label and the progress bar that fills as the
// robber descends. Authored (both required):
//   { "type": "SharedPanel", "levelText": "@Path:Text", "fillBar": "@Path:FillBar" }
#include "game/presentation/panels/APanel.h"

namespace Engine {
class Text;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Ui::Components {
class FillBar;
}

namespace Ui::Panels {

class SharedPanel : public APanel {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);

  // "LEVEL " followed by `level`.
  void UpdateLevel(int level);
  // The progress bar emptied.
  void Reset();

  Engine::Text* LevelText() const { return _levelText; }
  Components::FillBar* Bar() const { return _fillBar; }
  // For code-built panels (tests, tools).
  void SetLevelText(Engine::Text* text) { _levelText = text; }
  void SetFillBar(Components::FillBar* bar) { _fillBar = bar; }

 private:
  Engine::Text* _levelText = nullptr;
  Components::FillBar* _fillBar = nullptr;
};

}  // namespace Ui::Panels
