/*
 * Moves the text into the label, or drops it when the label is null.
 */
#include "game/presentation/panels/ResultPanelText.h"

#include "engine/ui/Text.h"

namespace Ui::Panels {

void UpdateText(Engine::Text* label, std::string text) {
  if (label) label->SetText(std::move(text));
}

}  // namespace Ui::Panels
