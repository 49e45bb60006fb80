#pragma once
// Internal: how far apart two names are, for "did you mean" hints in loading errors.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>
#include <vector>

namespace Engine::Assets::detail {

// Names are compared by this many leading characters at most: a typo hint needs no more, and
// the cost (their product) stays small when a broken file holds a name of megabytes.
inline constexpr std::size_t kEditDistanceChars = 64;

// Levenshtein distance ignoring case: "polise" is one step from "Police".
inline std::size_t EditDistance(std::string_view a, std::string_view b) {
  a = a.substr(0, kEditDistanceChars);
  b = b.substr(0, kEditDistanceChars);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace Engine::Assets::detail
