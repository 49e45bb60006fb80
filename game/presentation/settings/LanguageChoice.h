#pragma once
// The language the player picked, kept in the save under its own key ("Language", the JSON
// {"code":"fr"}); without one the game follows the system's preferred languages.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {
class StringTable;
}

namespace Packages::UI {

struct LanguageChoice {
  static constexpr std::string_view kRecordName = "Language";

  std::string code;

  void ToJson(nlohmann::ordered_json& out) const;
  static std::optional<LanguageChoice> FromJson(const nlohmann::json& json);

  // The saved code; empty when none was saved (or it does not read).
  static std::string Saved();
  // Stores `code`; false when there is no store or it could not be written.
  static bool Save(std::string code);

  // The language to show: `forced` (--lang) when given, else the saved choice when the table
  // has it, else the best of the system's `preferred` languages, else the reference.
  static std::string Choose(const Engine::StringTable& strings, std::string_view forced,
                            std::string_view saved, const std::vector<std::string>& preferred);
};

}  // namespace Packages::UI
