#pragma once
// The level-complete screen, shown by the complete state once the escape car has left. Its
// button starts the fade back to the menu (FadeButton). Authored (each label optional):
//   { "type": "CompletePanel", "levelText": "@Path:Text", "scoreText": "@Path:Text",
//     "bestScoreText": "@Path:Text", "haulText": "@Path:Text", "lootTotalText": "@Path:Text" }
#include "game/presentation/panels/APanel.h"

namespace Engine {
class Text;
}
namespace Engine::Assets {
class FieldReader;
}

namespace Ui::Panels {

class CompletePanel : public APanel {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);

  // "LEVEL <level>", "<score>", "BEST: <bestScore>"; a missing label is left alone.
  void UpdateContent(int level, int score, int bestScore);
  // The level's loot ("complete.haul", "+3") and all the loot banked with it
  // ("complete.loot_total"); a missing label is left alone.
  void UpdateHaul(int haul, int total);

  // For code-built panels (tests, tools).
  void SetLabels(Engine::Text* level, Engine::Text* score, Engine::Text* bestScore) {
    _levelText = level;
    _scoreText = score;
    _bestScoreText = bestScore;
  }
  void SetHaulLabels(Engine::Text* haul, Engine::Text* total) {
    _haulText = haul;
    _lootTotalText = total;
  }

 private:
  Engine::Text* _levelText = nullptr;
  Engine::Text* _scoreText = nullptr;
  Engine::Text* _bestScoreText = nullptr;
  Engine::Text* _haulText = nullptr;
  Engine::Text* _lootTotalText = nullptr;
};

}  // namespace Ui::Panels
