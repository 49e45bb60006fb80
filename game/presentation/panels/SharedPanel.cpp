/*
 * Forwards the level number to the label and the reset to the bar, each skipped while its
 * reference is null.
 */
#include "game/presentation/panels/SharedPanel.h"

#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/presentation/panels/FillBar.h"

namespace Ui::Panels {

void SharedPanel::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("levelText", _levelText);
  fields.Require("fillBar", _fillBar);
}

void SharedPanel::UpdateLevel(int level) {
  // Level 7 fills the key's "level" placeholder with "7".
  if (_levelText) _levelText->SetKey("hud.level", {{"level", std::to_string(level)}});
}

void SharedPanel::Reset() {
  if (_fillBar) _fillBar->Reset();
}

}  // namespace Ui::Panels
