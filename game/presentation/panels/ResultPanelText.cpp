/*
 * Passes literal text or a string table key on to a label; a null label is skipped without an
 * error.
 */
#include "game/presentation/panels/ResultPanelText.h"

#include "engine/ui/Text.h"

namespace Ui::Panels {

void UpdateText(Engine::Text* label, std::string text) {
  if (label) label->SetText(std::move(text));
}

void UpdateKey(Engine::Text* label, std::string_view key, std::initializer_list<Engine::StringArg> args) {
  if (label) label->SetKey(key, args);
}

}  // namespace Ui::Panels
