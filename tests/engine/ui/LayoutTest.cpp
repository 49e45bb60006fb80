/*
 * Checks how anchors, pivots and the canvas scale turn rects in reference pixels into screen
 * pixels, and how changes made through the node flow back into the rect. Tests place rects, call
 * Layout and compare corners; after a change to the screen size, the node or its parent, Layout
 * runs again before the results are read. Screen y points up, with (0, 0) at the bottom left.
 */
#include "UiTestScene.h"

using namespace Engine;
using UiTest::UiSceneTest;

namespace {

// Corner 0 is the bottom left and corner 2 the top right; these two are enough for an unrotated
// rect.
void ExpectCorners(const RectTransform& rect, glm::vec2 min, glm::vec2 max) {
  glm::vec2 corners[4];
  rect.ScreenCorners(corners);
  EXPECT_NEAR(corners[0].x, min.x, 1e-3f);
  EXPECT_NEAR(corners[0].y, min.y, 1e-3f);
  EXPECT_NEAR(corners[2].x, max.x, 1e-3f);
  EXPECT_NEAR(corners[2].y, max.y, 1e-3f);
}

TEST(CanvasScaleTest, ScalesByTheShorterSide) {
  struct Case {
    glm::vec2 screen;
    glm::vec2 reference;
    float scale;
  };
  const Case cases[] = {
      {{540, 960}, {540, 960}, 1.0f},   {{1080, 1920}, {540, 960}, 2.0f},
      {{1080, 2400}, {540, 960}, 2.0f}, {{1920, 1080}, {540, 960}, 2.0f},
      {{270, 480}, {540, 960}, 0.5f},   {{800, 600}, {960, 540}, 600.0f / 540.0f},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.GetOrAddSystem<UiSystem>().SetScreenSize(c.screen);
    auto& canvas = scene.CreateNode("Canvas").AddComponent<Canvas>();
    canvas.referenceResolution = c.reference;
    // The scale is the shorter screen side over the shorter reference side: 1080 x 2400 gives 1080
    // / 540 = 2 and a canvas of 540 x 1200 units, and landscape 1920 x 1080 also gives 2.
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), c.scale) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(canvas.Size().x * c.scale, c.screen.x, 1e-3f);
    EXPECT_NEAR(canvas.Size().y * c.scale, c.screen.y, 1e-3f);
  }
}

TEST_F(UiSceneTest, AnchorsAndPivotPlaceRectsAtTwoScreenSizes) {
  // Top-right corner 10 and 20 reference pixels in from the edges.
  auto& topRight = AddRect("TopRight", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20});
  // Bottom-left anchored, centred pivot.
  auto& bottomLeft = AddRect("BottomLeft", {0, 0}, {0, 0}, {0.5f, 0.5f}, {40, 40}, {30, 30});
  // A bar stretched across the top, 80 high, 5 in from each side.
  auto& bar = AddRect("Bar", {0, 1}, {1, 1}, {0.5f, 1}, {-10, 80}, {0, 0});
  // A child at its parent's bottom-left corner.
  auto& child = AddRect("Child", {0, 0}, {0, 0}, {0, 0}, {20, 10}, {0, 0}, &topRight.GetNode());

  struct Case {
    glm::vec2 screen;
    float s;
  };
  for (const Case& c : {Case{{540, 960}, 1.0f}, Case{{1080, 1920}, 2.0f}, Case{{1920, 1080}, 2.0f}}) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    system->SetScreenSize(c.screen);
    system->Layout();
    const glm::vec2 w = c.screen;
    // At 1080 x 1920 the scale is 2: the pivot sits at (1060, 1880) and the size becomes 200 x
    // 100, so the bottom left is (860, 1780), where the child starts too.
    ExpectCorners(topRight, {w.x - 110 * c.s, w.y - 70 * c.s}, {w.x - 10 * c.s, w.y - 20 * c.s});
    ExpectCorners(bottomLeft, {10 * c.s, 10 * c.s}, {50 * c.s, 50 * c.s});
    // With stretched anchors the width is added to the anchored span: 540 - 10 = 530, centred,
    // leaves 5 on each side.
    ExpectCorners(bar, {5 * c.s, w.y - 80 * c.s}, {w.x - 5 * c.s, w.y});
    ExpectCorners(child, {w.x - 110 * c.s, w.y - 70 * c.s}, {w.x - 90 * c.s, w.y - 60 * c.s});
    // The node's world position is its pivot in screen pixels.
    EXPECT_NEAR(topRight.GetNode().Position().x, w.x - 10 * c.s, 1e-3f);
    EXPECT_NEAR(topRight.GetNode().Position().y, w.y - 20 * c.s, 1e-3f);
    // Anchored positions survive the new screen.
    EXPECT_NEAR(topRight.AnchoredPosition().x, -10.0f, 1e-4f);
    EXPECT_NEAR(topRight.AnchoredPosition().y, -20.0f, 1e-4f);
  }
}

TEST_F(UiSceneTest, GameCodeMovesUiNodesInScreenPixels) {
  system->SetScreenSize({1080, 1920});
  auto& marker = AddBox("Marker", {10, 10});
  system->Layout();
  // As from Camera::WorldToScreenPoint.
  marker.GetNode().SetPosition({300.0f, 700.0f, 0.0f});
  // This Layout must take the moved node as input and work out the anchored position from it, not
  // put the node back where it was.
  system->Layout();
  EXPECT_NEAR(marker.GetNode().Position().x, 300.0f, 1e-3f);
  EXPECT_NEAR(marker.GetNode().Position().y, 700.0f, 1e-3f);
  // (300, 700) px is (-240, -260) px from the centre, half that in reference pixels.
  EXPECT_NEAR(marker.AnchoredPosition().x, -120.0f, 1e-3f);
  EXPECT_NEAR(marker.AnchoredPosition().y, -130.0f, 1e-3f);
  // 10 reference pixels are 20 screen pixels here, so the marker spans x 290 to 310.
  EXPECT_TRUE(marker.ContainsScreenPoint({309.0f, 709.0f}));
  EXPECT_FALSE(marker.ContainsScreenPoint({311.0f, 700.0f}));
}

TEST_F(UiSceneTest, ALocalMoveOrScaleOfTheNodeMovesItsRect) {
  auto& box = AddBox("Box", {100, 100});
  system->Layout();
  box.GetNode().SetLocalPosition({0.0f, 50.0f, 0.0f});  // a tween of local y
  box.GetNode().SetLocalScale({2.0f, 2.0f, 1.0f});
  system->Layout();
  // The scale acts about the centred pivot at (270, 530) and doubles the half size from 50 to 100;
  // the anchored position is not scaled.
  ExpectCorners(box, {270 - 100, 480 + 50 - 100}, {270 + 100, 480 + 50 + 100});
  EXPECT_NEAR(box.AnchoredPosition().y, 50.0f, 1e-4f);
}

}  // namespace

namespace {

TEST_F(UiSceneTest, MovingARectToAnotherParentKeepsItsScreenPosition) {
  auto& left = AddRect("Left", {0, 0}, {0, 0}, {0, 0}, {200, 200}, {10, 10});
  auto& right = AddRect("Right", {1, 1}, {1, 1}, {1, 1}, {200, 200}, {-10, -10});
  auto& item = AddRect("Item", {1, 0}, {1, 0}, {0.5f, 0.5f}, {20, 20}, {-30, 30}, &left.GetNode());
  system->Layout();
  // The left panel's bottom-right corner is (210, 10), and the offset (-30, 30) leads to (180,
  // 40).
  const glm::vec3 before = item.GetNode().Position();
  EXPECT_NEAR(before.x, 180.0f, 1e-3f);
  EXPECT_NEAR(before.y, 40.0f, 1e-3f);
  // The item keeps its anchors (1, 0) but they now refer to another rect, so the anchored position
  // has to change, to (-350, -710), for the item to stay in place.
  item.GetNode().SetParent(&right.GetNode());
  system->Layout();
  const glm::vec3 after = item.GetNode().Position();
  EXPECT_NEAR(after.x, before.x, 1e-3f);
  EXPECT_NEAR(after.y, before.y, 1e-3f);
  // Now anchored to the new parent's bottom-right corner (530, 750).
  EXPECT_NEAR(item.AnchoredPosition().x, 180.0f - 530.0f, 1e-3f);
  EXPECT_NEAR(item.AnchoredPosition().y, 40.0f - 750.0f, 1e-3f);
}

}  // namespace
