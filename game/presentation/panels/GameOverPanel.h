#pragma once
// The game-over screen, shown by the game-over state at once. Its button starts the fade back
// to the menu (FadeButton); a GameOverProgress on its node fills in the level and how far the
// robber got. Authored (each label optional):
//   { "type": "GameOverPanel", "levelText": "@Path:Text", "progressionText": "@Path:Text",
//     "scoreText": "@Path:Text", "bestScoreText": "@Path:Text" }
#include "game/presentation/panels/APanel.h"

namespace Engine {
class Text;
}
namespace Engine::Assets {
class FieldReader;
}

namespace Ui::Panels {

class GameOverPanel : public APanel {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);

  // "LEVEL <level>", "COMPLETED: <p>%" with p = progression x 100 truncated toward zero,
  // "<score>", "<bestScore>", in that order (a missing label is left alone); then shows the
  // panel.
  void UpdateContent(int level, int score, int bestScore, float progression);

  // For code-built panels (tests, tools).
  void SetLabels(Engine::Text* level, Engine::Text* progression, Engine::Text* score,
                 Engine::Text* bestScore) {
    _levelText = level;
    _progressionText = progression;
    _scoreText = score;
    _bestScoreText = bestScore;
  }

 private:
  Engine::Text* _levelText = nullptr;
  Engine::Text* _progressionText = nullptr;
  Engine::Text* _scoreText = nullptr;
  Engine::Text* _bestScoreText = nullptr;
};

}  // namespace Ui::Panels
