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
  fields.Read("haulText", _haulText);
  fields.Read("lootTotalText", _lootTotalText);
}

void CompletePanel::UpdateContent(int level, int score, int bestScore) {
  UpdateText(_levelText, "LEVEL " + std::to_string(level));
  UpdateText(_scoreText, std::to_string(score));
  UpdateText(_bestScoreText, "BEST: " + std::to_string(bestScore));
}

void CompletePanel::UpdateHaul(int haul, int total) {
  UpdateText(_haulText, "+" + std::to_string(haul));
  UpdateText(_lootTotalText, "TOTAL LOOT " + std::to_string(total));
}

}  // namespace Ui::Panels
