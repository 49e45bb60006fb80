#pragma once
// The label setters the result panels share: a label whose reference is missing stays as it is.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/ui/StringTable.h"

namespace Engine {
class Text;
}

namespace Ui::Panels {

void UpdateText(Engine::Text* label, std::string text);
// The string table's `key` with its placeholders filled, following the language.
void UpdateKey(Engine::Text* label, std::string_view key, std::initializer_list<Engine::StringArg> args);

}  // namespace Ui::Panels
