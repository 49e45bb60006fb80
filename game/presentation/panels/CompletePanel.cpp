/*
 * Writes the win card's level and scores into the labels the scene gave it. The level and best
 * score go through string-table keys with a named value; the score is set as bare digits.
 */
#include "game/presentation/panels/CompletePanel.h"

#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/presentation/panels/ResultPanelText.h"

namespace Ui::Panels {

void CompletePanel::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("levelText", _levelText);
  fields.Read("scoreText", _scoreText);
  fields.Read("bestScoreText", _bestScoreText);
}

void CompletePanel::UpdateContent(int level, int score, int bestScore) {
  UpdateKey(_levelText, "hud.level", {{"level", std::to_string(level)}});
  UpdateText(_scoreText, std::to_string(score));
  UpdateKey(_bestScoreText, "complete.best", {{"score", std::to_string(bestScore)}});
}

}  // namespace Ui::Panels
