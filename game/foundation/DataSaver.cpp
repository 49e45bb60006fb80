/*
 * Translates between values and the hex text held in a key-value store shared by the whole
 * process. Writes go through Encrypt and then Write, which flushes; reads go through Read and then
 * Decrypt, which also repairs broken UTF-8. SetStore has to come first, and the store must outlive
 * its use here, since only a raw pointer is kept.
 */
#include "game/foundation/DataSaver.h"

#include <charconv>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace Others {

namespace {
Engine::KeyValueStore* g_store = nullptr;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 if it is not one (overlong
// forms, surrogates and code points above U+10FFFF are invalid).
std::size_t Utf8SequenceLength(const std::string& bytes, std::size_t i) {
  // Goes through an unsigned type because plain char may be signed, which would make bytes from
  // 0x80 up negative and pass the ASCII test below.
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t length;
  std::uint32_t lowest;
  std::uint32_t code;
  // The lead byte gives the length, its payload bits and the smallest code point that needs that
  // length. For C3 A9 the code starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, lowest = 0x80, code = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, lowest = 0x800, code = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, lowest = 0x10000, code = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is rejected before its missing bytes are read.
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so it is refused as overlong.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string ReplaceInvalidUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Skips just one byte, so valid text after a bad lead survives: C3 41 becomes U+FFFD
      // followed by "A".
      ++i;
    } else {
      out.append(bytes, i, length);
      i += length;
    }
  }
  return out;
}
}  // namespace

void DataSaver::SetStore(Engine::KeyValueStore* store) { g_store = store; }
Engine::KeyValueStore* DataSaver::Store() { return g_store; }

std::string DataSaver::Encrypt(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(text.size() * 2);
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::optional<std::string> DataSaver::Decrypt(std::string_view hex) {
  // Encrypt turns empty text into empty hex, which is refused here, so empty text does not survive
  // a round trip.
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i / 2] = static_cast<char>((high << 4) | low);
  }
  return ReplaceInvalidUtf8(bytes);
}

bool DataSaver::SaveProperty(std::string_view key, int value) {
  return Write(key, Encrypt(std::to_string(value)));
}

int DataSaver::GetIntProperty(std::string_view key, int defaultValue) {
  const std::optional<std::string> stored = Read(key);
  // An absent or empty entry is normal and gives the default silently; only text that is present
  // but unusable gets reported.
  if (!stored || stored->empty()) return defaultValue;
  const std::optional<int> value = ParseInt(*stored);
  if (value) return *value;
  ReportUnreadable(key, "\"" + *stored + "\" is not the hex of a decimal 32-bit integer");
  return defaultValue;
}

std::optional<int> DataSaver::ParseInt(std::string_view stored) {
  const std::optional<std::string> text = Decrypt(stored);
  if (!text) return std::nullopt;
  const char* first = text->data();
  const char* last = first + text->size();
  // std::from_chars accepts a leading minus but no plus, so the plus is stripped by hand.
  if (first != last && *first == '+') {  // "+5" is a decimal integer too, "+-5" is not
    ++first;
    if (first != last && *first == '-') return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // The whole text must be consumed: "12a" stops early and is refused, as are a lone "+" and
  // 2147483648, which overflows int.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

void DataSaver::ReportUnreadable(std::string_view key, std::string_view why) {
  const std::string reason = "the value under \"" + std::string(key) + "\" cannot be used (" +
                             std::string(why) + "); its default stands in";
  if (g_store)
    g_store->KeepCopyAside(reason);
  else
    Engine::Log::Error("DataSaver: " + reason);
}

bool DataSaver::Write(std::string_view key, std::string value) {
  if (!g_store) {
    Engine::Log::Error("DataSaver: no key-value store is set; '" + std::string(key) + "' was not saved");
    return false;
  }
  g_store->SetString(std::string(key), std::move(value));
  // The result is that of the flush, so false can also mean that the store was set but saving
  // failed.
  return g_store->Save();
}

std::optional<std::string> DataSaver::Read(std::string_view key) {
  if (!g_store) return std::nullopt;
  return g_store->GetString(key);
}

}  // namespace Others
