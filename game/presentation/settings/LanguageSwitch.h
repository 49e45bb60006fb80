#pragma once
// The settings row that changes the language: each press of its button shows the next
// language players may choose (in the string table's order, after the last the first
// again), every text on screen at once, and keeps the choice in the save. Its value label
// shows the shown language by its own name ("Deutsch"), whoever changed it.
//
// Authored (prefabs/ui/language_row): { "type": "LanguageSwitch", "button": "@:Button",
// "value": "@Value:Text", "code": "@Code:Text" }; "value" (the name) and "code" (the short
// code on the button, "PT") are optional.
#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Engine {
class Button;
class Text;
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace Packages::UI {

class LanguageSwitch : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);
  void Start() override;
  void OnDestroy() override;
  // Follows a language changed elsewhere (a test, another switch).
  void Update() override;

  // Shows and saves the language after the shown one.
  void Next();

  // For code-built rows (tests, tools).
  void SetButton(Engine::Button* button);
  void SetValue(Engine::Text* value) { _value = value; }

 private:
  void ShowName();

  Engine::Weak<Engine::Button> _button;
  Engine::Text* _value = nullptr;
  Engine::Text* _code = nullptr;
  std::size_t _shownRevision = static_cast<std::size_t>(-1);
};

}  // namespace Packages::UI
