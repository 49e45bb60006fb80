/*
 * Converts the one-field save record to and from JSON and ranks the candidates for the language to
 * show. Choose gets the saved code as an argument and stores nothing itself.
 */
#include "game/presentation/settings/LanguageChoice.h"

#include "engine/ui/StringTable.h"
#include "game/foundation/DataSaver.h"

namespace Packages::UI {

void LanguageChoice::ToJson(nlohmann::ordered_json& out) const { out["code"] = code; }

std::optional<LanguageChoice> LanguageChoice::FromJson(const nlohmann::json& json) {
  const auto code = json.find("code");
  // A "code" that is missing or not a string gives no record; get would throw on a number.
  if (code == json.end() || !code->is_string()) return std::nullopt;
  return LanguageChoice{code->get<std::string>()};
}

std::string LanguageChoice::Saved() {
  const std::optional<LanguageChoice> saved = Others::DataSaver::Get<LanguageChoice>();
  return saved ? saved->code : std::string();
}

bool LanguageChoice::Save(std::string code) {
  return Others::DataSaver::Save(LanguageChoice{std::move(code)});
}

std::string LanguageChoice::Choose(const Engine::StringTable& strings, std::string_view forced,
                                   std::string_view saved, const std::vector<std::string>& preferred) {
  // A forced code the table lacks falls through: "xx" forced with "fr" saved gives "fr".
  if (!forced.empty() && strings.Has(forced)) return std::string(forced);
  // A saved language a newer game no longer ships (or an edited save) is passed over.
  if (!saved.empty() && strings.Has(saved)) return std::string(saved);
  return strings.Match(preferred);
}

}  // namespace Packages::UI
