#pragma once
// The label setter the result panels share: a label whose reference is missing stays as it is.
#include <string>

namespace Engine {
class Text;
}

namespace Ui::Panels {

void UpdateText(Engine::Text* label, std::string text);

}  // namespace Ui::Panels
