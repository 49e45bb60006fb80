#pragma once
// The only code that touches persistent storage. Two kinds of entries live in the engine's
// key-value store:
//   records     JSON of the record (members in field order, no whitespace) under the record
//               type's simple name ("Info");
//   properties  the decimal text of an integer under a caller-given key ("LevelKey").
// Every stored value is the uppercase hex of the payload's UTF-8 bytes ("12" -> "3132"), so
// the file only ever holds 0-9 and A-F. This is the format players' devices keep between
// launches: never change it.
//
// Every write flushes the store at once. Unreadable entries read as absent: the caller's
// default comes back, nothing is raised; an unreadable property is logged and the save file
// kept aside as it was.
//
// A record type R provides
//   static constexpr std::string_view kRecordName;          // its key
//   void ToJson(nlohmann::ordered_json& out) const;          // members in field order
//   static std::optional<R> FromJson(const nlohmann::json&); // nullopt when not an R
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {
class KeyValueStore;
}

namespace Others {

template <typename R>
concept DataRecord = requires(const R& record, nlohmann::ordered_json& out, const nlohmann::json& in) {
  { R::kRecordName } -> std::convertible_to<std::string_view>;
  record.ToJson(out);
  { R::FromJson(in) } -> std::same_as<std::optional<R>>;
};

class DataSaver {
 public:
  // The store every operation uses (not owned; null detaches). Until one is set, reads give
  // the defaults and writes are dropped with an error in the log.
  static void SetStore(Engine::KeyValueStore* store);
  static Engine::KeyValueStore* Store();

  // Stores the record and flushes. False when there is no store or the flush failed (the
  // store logs why).
  template <DataRecord R>
  static bool Save(const R& data) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    data.ToJson(json);
    return Write(R::kRecordName,
                 Encrypt(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  }

  // Missing or empty entry: `defaultValue`. Hex that does not decode: no record. Decoded text
  // that is not a valid record: treated as absent, so `defaultValue`.
  template <DataRecord R>
  static std::optional<R> Get(std::optional<R> defaultValue = std::nullopt) {
    const std::optional<std::string> stored = Read(R::kRecordName);
    if (!stored || stored->empty()) return defaultValue;
    const std::optional<std::string> text = Decrypt(*stored);
    if (!text) return std::nullopt;
    const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return defaultValue;
    std::optional<R> record = R::FromJson(json);
    return record ? record : defaultValue;
  }

  // Stores the empty text under the record's name and flushes: the next Get gives its default.
  template <DataRecord R>
  static bool Clear() {
    return Write(R::kRecordName, std::string());
  }

  static bool SaveProperty(std::string_view key, int value);
  // Missing or empty: `defaultValue`. Undecodable or not a decimal 32-bit integer:
  // `defaultValue` too, and ReportUnreadable.
  static int GetIntProperty(std::string_view key, int defaultValue);
  // Logs that the value under `key` cannot be used and keeps a copy of the save file as it is
  // (the store's KeepCopyAside), before a later save writes over what the player had.
  static void ReportUnreadable(std::string_view key, std::string_view why);

  // Uppercase hex of the UTF-8 bytes, two digits a byte, high nibble first.
  static std::string Encrypt(std::string_view text);
  // The inverse; digits of either case. Null for empty input, an odd length or a pair that is
  // not two hex digits. Bytes that are not valid UTF-8 become U+FFFD.
  static std::optional<std::string> Decrypt(std::string_view hex);

 private:
  static bool Write(std::string_view key, std::string value);
  static std::optional<std::string> Read(std::string_view key);
  static std::optional<int> ParseInt(std::string_view stored);
};

}  // namespace Others
