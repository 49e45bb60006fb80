/*
 * Fills the loss card's labels from one call and then shows the card, so a caller needs no
 * separate Show.
 */
#include "game/presentation/panels/GameOverPanel.h"

#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/presentation/panels/ResultPanelText.h"

namespace Ui::Panels {

void GameOverPanel::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("levelText", _levelText);
  fields.Read("progressionText", _progressionText);
  fields.Read("scoreText", _scoreText);
  fields.Read("bestScoreText", _bestScoreText);
}

void GameOverPanel::UpdateContent(int level, int score, int bestScore, float progression) {
  // Single precision and truncation, as the bar shows it: 0.579 reads 57%, not 58%.
  const float percent = progression * 100.0f;
  const int whole = static_cast<int>(percent);
  UpdateKey(_levelText, "hud.level", {{"level", std::to_string(level)}});
  UpdateKey(_progressionText, "gameover.completed", {{"percent", std::to_string(whole)}});
  UpdateText(_scoreText, std::to_string(score));
  UpdateText(_bestScoreText, std::to_string(bestScore));
  // Comes last, so the labels already hold this loss's numbers. GameOverProgress calls in from its
  // own OnEnable, when its node is already being activated.
  Show();
}

}  // namespace Ui::Panels
