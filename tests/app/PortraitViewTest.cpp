/*
 * Checks the origin and size that App::PortraitViewFor returns for a table of drawable sizes.
 */
#include <gtest/gtest.h>

#include "app/PortraitView.h"

namespace {

TEST(PortraitView, AWindowWiderThanNineBySixteenShowsACentredColumn) {
  struct Case {
    const char* window;
    glm::ivec2 drawable;
    App::PortraitView expected;
  };
  // In the last three rows the width is height * 9 / 16, rounded, and the origin halves the rest:
  // 540 gives 303.75, so 304, and (960 - 304) / 2 = 328.
  const Case cases[] = {
      {"the default portrait window", {540, 960}, {{0, 0}, {540, 960}}},
      {"a tall phone", {1080, 2340}, {{0, 0}, {1080, 2340}}},
      {"a pixel wider than 9:16, rounding", {541, 960}, {{0, 0}, {541, 960}}},
      {"a landscape window", {960, 540}, {{328, 0}, {304, 540}}},
      {"a full-HD screen", {1920, 1080}, {{656, 0}, {608, 1080}}},
      {"a portrait tablet", {768, 1024}, {{96, 0}, {576, 1024}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const App::PortraitView view = App::PortraitViewFor(c.drawable);
    EXPECT_EQ(view.origin, c.expected.origin);
    EXPECT_EQ(view.size, c.expected.size);
  }
}

}  // namespace
