/*
 * Steps the global string table through the player languages and keeps this row's labels in line
 * with it. A press runs Next, which sets the language, saves it and redraws. Update compares the
 * table's revision with the one last drawn, so a change from elsewhere redraws too.
 */
#include "game/presentation/settings/LanguageSwitch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"
#include "game/presentation/settings/LanguageChoice.h"

namespace Packages::UI {

void LanguageSwitch::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Require("button", _button);
  fields.Read("value", _value);
  fields.Read("code", _code);
}

void LanguageSwitch::SetButton(Engine::Button* button) { _button = Engine::Weak<Engine::Button>(button); }

void LanguageSwitch::Start() {
  if (Engine::Button* button = _button.Get()) button->onClick.Subscribe(this, &LanguageSwitch::Next);
  ShowName();
}

void LanguageSwitch::OnDestroy() {
  // The weak reference reads null when the button went first; then there is nothing to leave.
  if (Engine::Button* button = _button.Get()) button->onClick.Unsubscribe(this, &LanguageSwitch::Next);
}

void LanguageSwitch::Update() {
  if (_shownRevision != Engine::StringTable::Global().Revision()) ShowName();
}

void LanguageSwitch::Next() {
  Engine::StringTable& strings = Engine::StringTable::Global();
  const std::vector<std::string> codes = strings.PlayerLanguages();
  if (codes.empty()) return;
  // With en, de, fr in the table, de leads to fr, and fr, the last, wraps to en.
  const auto shown = std::find(codes.begin(), codes.end(), strings.LanguageCode());
  // A pseudo-language (shown by --lang) is not among them: the next is the first.
  const std::string& next = shown == codes.end() || shown + 1 == codes.end() ? codes.front() : *(shown + 1);
  strings.SetLanguage(next);
  // A failed save is only logged: the new language still shows.
  if (!LanguageChoice::Save(next)) Engine::Log::Warning("LanguageSwitch: the language could not be saved");
  ShowName();
}

void LanguageSwitch::ShowName() {
  const Engine::StringTable& strings = Engine::StringTable::Global();
  // Recorded ahead of the early return below, or a row without a value label would redraw every
  // frame.
  _shownRevision = strings.Revision();
  const std::string& code = strings.LanguageCode();
  if (_code) {
    // "pt-BR" is cut to "pt", then raised to "PT"; without a dash the whole code is kept.
    std::string shortCode = code.substr(0, code.find('-'));
    for (char& c : shortCode)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    _code->SetText(std::move(shortCode));
  }
  if (!_value) return;
  const Engine::StringTable::Language* language = strings.FindLanguage(code);
  _value->SetText(language ? language->name : code);
}

}  // namespace Packages::UI
