// Occlusion: what lies wholly behind solid boxes on screen is hidden, and nothing that may
// show is. Seen through a real perspective camera, square-on and from below a tall wall; and
// what of the screen they leave, for the sky.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Occlusion.h"

using namespace Engine;

namespace {

Bounds Box(glm::vec3 min, glm::vec3 max) { return {min, max}; }

struct OcclusionTest : testing::Test {
  Occlusion occlusion;
  // A 9:16 camera at `eye` looking at `target`.
  void Look(glm::vec3 eye, glm::vec3 target) {
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 9.0f / 16.0f, 0.3f, 500.0f);
    occlusion.Begin(projection * glm::lookAt(eye, target, {0, 1, 0}), eye);
  }
  // Whether the occluders leave no part of the screen to the sky.
  bool CoverTheScreen() const {
    std::vector<Occlusion::Rect> left;
    occlusion.Uncovered(Occlusion::kScreen, 2.0f, left);
    return left.empty();
  }
};

}  // namespace

TEST_F(OcclusionTest, AWallHidesWhatLiesWhollyBehindItAndNothingElse) {
  Look({0, 0, -10}, {0, 0, 0});
  occlusion.AddOccluder(Box({-20, -40, 1}, {20, 40, 2}));  // covers the whole screen
  struct Case {
    const char* what;
    Bounds bounds;
    bool hidden;
  } cases[] = {
      {"far behind", Box({-5, -5, 30}, {5, 5, 40}), true},
      {"just behind", Box({-1, -1, 2.01f}, {1, 1, 3}), true},
      {"in front", Box({-1, -1, -2}, {1, 1, -1}), false},
      {"reaching through it", Box({-1, -1, 0}, {1, 1, 5}), false},
      {"crossing the camera's plane", Box({-1, -1, -20}, {1, 1, 40}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(occlusion.Hides(c.bounds), c.hidden) << c.what;
  EXPECT_TRUE(CoverTheScreen());
}

TEST_F(OcclusionTest, BoxesSideBySideHideTogetherWhatNoneHidesAlone) {
  Look({0, 0, -10}, {0, 0, 0});
  const Bounds behind = Box({-4, -2, 20}, {4, 2, 21});
  occlusion.AddOccluder(Box({-30, -40, 1}, {0, 40, 2}));
  EXPECT_FALSE(occlusion.Hides(behind));
  EXPECT_FALSE(CoverTheScreen());
  occlusion.AddOccluder(Box({0, -40, 1}, {30, 40, 2}));
  EXPECT_TRUE(occlusion.Hides(behind));
  EXPECT_TRUE(CoverTheScreen());
}

TEST_F(OcclusionTest, AGapBetweenBoxesLetsWhatIsBehindItShow) {
  Look({0, 0, -10}, {0, 0, 0});
  occlusion.AddOccluder(Box({-30, -40, 1}, {-0.1f, 40, 2}));
  occlusion.AddOccluder(Box({0.1f, -40, 1}, {30, 40, 2}));
  EXPECT_FALSE(occlusion.Hides(Box({-4, -2, 20}, {4, 2, 21})));
  EXPECT_TRUE(occlusion.Hides(Box({2, -2, 20}, {4, 2, 21})));  // wholly behind one of them
  EXPECT_FALSE(CoverTheScreen());
}

// A tower's side seen from below leans on screen: the rectangle it stands for must still
// lie inside it, and the side fills the gap its front leaves beside a nearer building.
TEST_F(OcclusionTest, ATallSideSeenFromBelowFillsTheGapBesideTheFront) {
  Look({0, 20, -15}, {0, 10, 0});
  occlusion.AddOccluder(Box({-3.3f, 0, 1}, {3.3f, 120, 2}));  // the building's wall
  const Bounds skyline = Box({-20, 0, 80}, {-3, 60, 90});
  EXPECT_FALSE(occlusion.Hides(skyline));
  occlusion.AddOccluder(Box({-13, 0, 2.5f}, {-4.4f, 150, 12}));  // a tower behind, to the left
  EXPECT_TRUE(occlusion.Hides(skyline));
  // Something standing in the gap between them, nearer than the tower's side, shows.
  EXPECT_FALSE(occlusion.Hides(Box({-4.2f, 10, 2.4f}, {-3.4f, 12, 2.6f})));
}

TEST_F(OcclusionTest, WithoutOccludersNothingIsHiddenAndTheSkyShows) {
  Look({0, 0, -10}, {0, 0, 0});
  EXPECT_FALSE(occlusion.Hides(Box({-1, -1, 30}, {1, 1, 31})));
  EXPECT_FALSE(CoverTheScreen());
  // A camera inside a box sees none of its faces whole: it hides nothing.
  occlusion.AddOccluder(Box({-50, -50, -50}, {50, 50, 50}));
  EXPECT_EQ(occlusion.OccluderCount(), 0u);
}

namespace {

// Seen square-on through an orthographic camera, a box's front face is the rectangle of its
// x and y on screen: the screen spans -1..1 of the world.
struct UncoveredCase {
  const char* what;
  std::vector<Occlusion::Rect> occluders;  // boxes' x and y; all stand in front of the question
  std::size_t rects;                       // the rectangles expected
  float area;                              // of the screen they leave (4 is all of it)
};

struct UncoveredTest : testing::TestWithParam<UncoveredCase> {
  Occlusion occlusion;
  void SetUp() override {
    const glm::vec3 eye(0, 0, 10);
    occlusion.Begin(
        glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f) * glm::lookAt(eye, {0, 0, 0}, {0, 1, 0}), eye);
    for (const Occlusion::Rect& r : GetParam().occluders)
      occlusion.AddOccluder(Box({r.min.x, r.min.y, 0}, {r.max.x, r.max.y, 1}));
  }
  bool Inside(const Occlusion::Rect& r, glm::vec2 p) const {
    return p.x > r.min.x && p.x < r.max.x && p.y > r.min.y && p.y < r.max.y;
  }
  // Points this close to an occluder's edge may fall either way (its rectangle is widened
  // by a hair to close seams).
  bool NearAnEdge(glm::vec2 p) const {
    for (const Occlusion::Rect& r : GetParam().occluders)
      for (int axis = 0; axis < 2; ++axis)
        if (std::abs(p[axis] - r.min[axis]) < 1e-3f || std::abs(p[axis] - r.max[axis]) < 1e-3f) return true;
    return false;
  }
};

}  // namespace

TEST_P(UncoveredTest, LeavesExactlyTheScreenNoOccluderCovers) {
  const UncoveredCase& c = GetParam();
  std::vector<Occlusion::Rect> left;
  occlusion.Uncovered(Occlusion::kScreen, 2.0f, left);
  EXPECT_EQ(left.size(), c.rects);
  float area = 0.0f;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const Occlusion::Rect& r = left[i];
    EXPECT_TRUE(r.min.x < r.max.x && r.min.y < r.max.y) << "rectangle " << i << " is empty";
    EXPECT_TRUE(r.min.x >= -1 && r.min.y >= -1 && r.max.x <= 1 && r.max.y <= 1)
        << "rectangle " << i << " leaves the screen";
    area += (r.max.x - r.min.x) * (r.max.y - r.min.y);
  }
  EXPECT_NEAR(area, c.area, 1e-3f);
  // Across a grid of points: each point no occluder covers lies in exactly one rectangle
  // (none overlap, none is missing), and no covered point lies in any.
  for (float x = -0.995f; x < 1.0f; x += 0.01f)
    for (float y = -0.995f; y < 1.0f; y += 0.01f) {
      const glm::vec2 p(x, y);
      if (NearAnEdge(p)) continue;
      bool covered = false;
      for (const Occlusion::Rect& r : c.occluders) covered |= Inside(r, p);
      int holding = 0;
      for (const Occlusion::Rect& r : left) holding += Inside(r, p);
      ASSERT_EQ(holding, covered ? 0 : 1) << c.what << ": point " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Occluders, UncoveredTest,
    testing::Values(UncoveredCase{"none", {}, 1, 4.0f},
                    UncoveredCase{"one covering all", {{{-5, -5}, {5, 5}}}, 0, 0.0f},
                    // Below it, its two sides, above it.
                    UncoveredCase{"one in the middle", {{{-0.5f, -0.5f}, {0.5f, 0.5f}}}, 4, 3.0f},
                    // Their union is 0.8 + 0.8 - 0.32 (the overlap, 0.4 x 0.8).
                    UncoveredCase{"two overlapping",
                                  {{{-0.6f, -0.5f}, {0.2f, 0.5f}}, {{-0.2f, -0.3f}, {0.6f, 0.7f}}},
                                  6,
                                  4.0f - 1.28f},
                    UncoveredCase{"partly off screen", {{{0.5f, -3}, {3, 3}}}, 1, 3.0f},
                    // Two side by side leave one gap down the whole screen, not a piece per band.
                    UncoveredCase{
                        "a gap between two", {{{-3, -3}, {-0.1f, 3}}, {{0.1f, -3}, {3, 3}}}, 1, 0.4f}),
    [](const testing::TestParamInfo<UncoveredCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(OcclusionTest, UncoveredCountsOnlyOccludersNearerThanTheQuestionWithinItsRectangle) {
  Look({0, 0, -10}, {0, 0, 0});
  occlusion.AddOccluder(Box({-20, -40, 1}, {20, 40, 2}));  // covers the whole screen
  std::vector<Occlusion::Rect> left;
  occlusion.Uncovered(Occlusion::kScreen, 2.0f, left);
  EXPECT_TRUE(left.empty()) << "the sky is hidden";
  occlusion.Uncovered(Occlusion::kScreen, -1.0f, left);
  ASSERT_EQ(left.size(), 1u) << "nothing is nearer than the near plane";
  const Occlusion::Rect within{{-0.2f, 0.1f}, {0.3f, 0.4f}};
  occlusion.Uncovered(within, -1.0f, left);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].min, within.min);
  EXPECT_EQ(left[0].max, within.max);
  occlusion.Uncovered({{0.5f, 0.5f}, {0.5f, 0.9f}}, 2.0f, left);
  EXPECT_TRUE(left.empty()) << "an empty question leaves nothing";
}

// A floor's wall behind the facade's skin, flush against it, seen through the skin's one
// window: what is drawn of it covers every point of it seen through the window, and little
// more; behind a closed pane, slivers.
TEST_F(OcclusionTest, AWallBehindASkinIsDrawnOnlyWhereItsWindowShowsIt) {
  // Looking straight at the facade, off its middle: its horizontal edges stay level on screen.
  const glm::vec3 eye(0.5f, 0.3f, -10);
  Look(eye, {0.5f, 0.3f, 0});
  const Bounds skin[] = {Box({-3, -1.5f, 0}, {-0.5f, 1.5f, 1}), Box({0.5f, -1.5f, 0}, {3, 1.5f, 1}),
                         Box({-0.5f, -1.5f, 0}, {0.5f, -0.5f, 1}), Box({-0.5f, 0.5f, 0}, {0.5f, 1.5f, 1})};
  for (const Bounds& piece : skin) occlusion.AddOccluder(piece);
  const Bounds wall = Box({-3, -1.5f, 1}, {3, 1.5f, 2});
  EXPECT_FALSE(occlusion.Hides(wall));
  std::vector<Bounds> parts;
  occlusion.VisibleParts(wall, 0.02f, parts);
  ASSERT_FALSE(parts.empty());
  for (const Bounds& part : parts) {
    EXPECT_TRUE(wall.Contains(part.min) && wall.Contains(part.max));
    EXPECT_LT(part.Size().x, 1.5f);
    EXPECT_LT(part.Size().y, 1.5f);
  }
  // Points of the wall's face seen through the window: the ray from the eye to each passes
  // the skin's front (z = 0) inside it.
  int seen = 0;
  for (float x = -1.0f; x <= 1.0f; x += 0.02f)
    for (float y = -1.0f; y <= 1.0f; y += 0.02f) {
      const glm::vec3 point(x, y, 1);
      const glm::vec3 atFront = eye + (point - eye) * (10.0f / 11.0f);
      if (std::abs(atFront.x) >= 0.49f || std::abs(atFront.y) >= 0.49f) continue;
      ++seen;
      bool drawn = false;
      for (const Bounds& part : parts) drawn |= part.Contains(point);
      ASSERT_TRUE(drawn) << "the wall's point " << x << ", " << y << " shows through the window";
    }
  EXPECT_GT(seen, 100);
  // A pane closing the window, a little behind the skin's front: what shows of the wall are
  // the thin gaps between the pane and the skin's front on screen (the reveal covers them,
  // which occluders cannot tell), so only slivers of it are drawn.
  occlusion.AddOccluder(Box({-0.5f, -0.5f, 0.03f}, {0.5f, 0.5f, 0.07f}));
  occlusion.VisibleParts(wall, 0.02f, parts);
  ASSERT_FALSE(parts.empty());
  for (const Bounds& part : parts) EXPECT_LT(std::min(part.Size().x, part.Size().y), 0.15f);
}
