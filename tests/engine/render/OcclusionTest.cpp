// Occlusion: what lies wholly behind solid boxes on screen is hidden, and nothing that may
// show is. Seen through a real perspective camera, square-on and from below a tall wall.
#include <gtest/gtest.h>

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
  EXPECT_TRUE(occlusion.CoversScreen());
}

TEST_F(OcclusionTest, BoxesSideBySideHideTogetherWhatNoneHidesAlone) {
  Look({0, 0, -10}, {0, 0, 0});
  const Bounds behind = Box({-4, -2, 20}, {4, 2, 21});
  occlusion.AddOccluder(Box({-30, -40, 1}, {0, 40, 2}));
  EXPECT_FALSE(occlusion.Hides(behind));
  EXPECT_FALSE(occlusion.CoversScreen());
  occlusion.AddOccluder(Box({0, -40, 1}, {30, 40, 2}));
  EXPECT_TRUE(occlusion.Hides(behind));
  EXPECT_TRUE(occlusion.CoversScreen());
}

TEST_F(OcclusionTest, AGapBetweenBoxesLetsWhatIsBehindItShow) {
  Look({0, 0, -10}, {0, 0, 0});
  occlusion.AddOccluder(Box({-30, -40, 1}, {-0.1f, 40, 2}));
  occlusion.AddOccluder(Box({0.1f, -40, 1}, {30, 40, 2}));
  EXPECT_FALSE(occlusion.Hides(Box({-4, -2, 20}, {4, 2, 21})));
  EXPECT_TRUE(occlusion.Hides(Box({2, -2, 20}, {4, 2, 21})));  // wholly behind one of them
  EXPECT_FALSE(occlusion.CoversScreen());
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
  EXPECT_FALSE(occlusion.CoversScreen());
  // A camera inside a box sees none of its faces whole: it hides nothing.
  occlusion.AddOccluder(Box({-50, -50, -50}, {50, 50, 50}));
  EXPECT_EQ(occlusion.OccluderCount(), 0u);
}
