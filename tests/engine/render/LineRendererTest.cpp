/*
 * Feeds short chains of points to a LineRenderer and inspects the vertices, indices and world
 * bounds it builds, with no window or draw call. Most tests follow one order: set the mode and
 * widths, hand over the positions, then call BuildGeometry with a viewer position, because the
 * getters are read for what that call made. The last test repeats the cycle to check that a line
 * already built once needs no new memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "support/AllocationCounter.h"

using namespace Engine;

namespace {

struct LineTest : testing::Test {
  Scene scene;
  LineRenderer& line = scene.CreateNode("Line").AddComponent<LineRenderer>();
};

// Points step one unit down from the origin, so a count of 5 ends at y = -4 and a count of 0 gives
// an empty line.
std::vector<glm::vec3> Vertical(int count) {
  std::vector<glm::vec3> points;
  for (int i = 0; i < count; ++i) points.push_back({0.0f, -static_cast<float>(i), 0.0f});
  return points;
}

}  // namespace

TEST_F(LineTest, TubeHasARingPerPointAndFollowsTheWidths) {
  line.tubeSides = 6;
  line.SetWidth(0.2f, 0.6f);
  const auto points = Vertical(5);
  line.SetPositions(points);
  line.BuildGeometry({0.0f, 0.0f, -10.0f});
  EXPECT_EQ(line.Vertices().size(), 5u * 6u);
  // Four gaps between five rings, six sides a gap, two triangles a side: 4 * 6 * 6 = 144 indices.
  EXPECT_EQ(line.Indices().size(), 4u * 6u * 6u);
  for (std::uint32_t index : line.Indices()) ASSERT_LT(index, line.Vertices().size());
  // Rings are centred on their point, radius = half the interpolated width, normals radial.
  for (int ring = 0; ring < 5; ++ring) {
    // Ring 2 is halfway along: width 0.2 + 0.4 * 2 / 4 = 0.4, so radius 0.2.
    const float radius = 0.5f * (0.2f + 0.4f * ring / 4.0f);
    for (int s = 0; s < 6; ++s) {
      const MeshVertex& v = line.Vertices()[ring * 6 + s];
      EXPECT_NEAR(glm::distance(v.position, points[ring]), radius, 1e-4f);
      EXPECT_NEAR(glm::dot(v.normal, glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
    }
  }
  EXPECT_NEAR(line.WorldBounds().min.y, -4.0f, 1e-4f);
  // The widest ring (radius 0.3) bounds the tube sideways; six sides reach at least cos 30°.
  EXPECT_LE(line.WorldBounds().max.x, 0.3f + 1e-4f);
  EXPECT_GE(line.WorldBounds().max.x, 0.3f * std::cos(glm::radians(30.0f)) - 1e-4f);
}

TEST_F(LineTest, RibbonIsTwoVerticesAPointFacingTheViewer) {
  line.mode = LineMode::Ribbon;
  line.SetWidth(1.0f, 1.0f);
  line.SetPositions(Vertical(3));
  line.BuildGeometry({0.0f, -1.0f, -10.0f});
  ASSERT_EQ(line.Vertices().size(), 6u);
  EXPECT_EQ(line.Indices().size(), 2u * 6u);
  // Seen from -Z the ribbon spreads along X, its width across.
  EXPECT_NEAR(std::fabs(line.Vertices()[0].position.x - line.Vertices()[1].position.x), 1.0f, 1e-4f);
  EXPECT_NEAR(line.Vertices()[0].position.z, 0.0f, 1e-4f);
  // From +X instead, it turns to spread along Z.
  line.BuildGeometry({10.0f, -1.0f, 0.0f});
  EXPECT_NEAR(std::fabs(line.Vertices()[0].position.z - line.Vertices()[1].position.z), 1.0f, 1e-4f);
}

TEST_F(LineTest, DegenerateInputGivesNoNaNsAndFewPointsNoGeometry) {
  line.SetPositions(Vertical(1));
  line.BuildGeometry({});
  EXPECT_TRUE(line.Indices().empty());
  // Doubled points leave zero-length segments at both ends, where normalising a direction would
  // divide by zero.
  const std::vector<glm::vec3> repeated = {{0, 0, 0}, {0, 0, 0}, {0, -1, 0}, {0, -1, 0}};
  for (LineMode mode : {LineMode::Tube, LineMode::Ribbon}) {
    line.mode = mode;
    line.SetPositions(repeated);
    line.BuildGeometry({0, 0, 0});  // the viewer on the first point, too
    for (const MeshVertex& v : line.Vertices()) {
      ASSERT_FALSE(std::isnan(v.position.x) || std::isnan(v.normal.x) || std::isnan(v.normal.y));
    }
  }
}

TEST_F(LineTest, LocalSpacePointsFollowTheNode) {
  line.useWorldSpace = false;
  line.GetNode().SetPosition({5.0f, 0.0f, 0.0f});
  line.SetPositions(Vertical(2));
  line.BuildGeometry({});
  // The points themselves have x = 0, so a centre at x = 5 comes from the node's transform.
  EXPECT_NEAR(line.WorldBounds().Center().x, 5.0f, 1e-4f);
}

TEST_F(LineTest, RebuildingAWarmLineAllocatesNothing) {
  auto points = Vertical(40);
  line.SetPositions(points);
  // This first build may grow the buffers; counting starts after it, with the point count held at
  // 40.
  line.BuildGeometry({0, 0, -5});
#if !defined(__SANITIZE_ADDRESS__)
  ::Test::AllocationCounter counter;
  for (int frame = 0; frame < 30; ++frame) {
    for (auto& p : points) p.x = std::sin(frame * 0.1f + p.y);
    line.SetPositions(points);
    line.BuildGeometry({0, 0, -5});
  }
  EXPECT_EQ(counter.Count(), 0u);
#endif
}
