#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace Engine;

namespace {

struct PrimitiveCase {
  const char* name;
  glm::vec3 size;  // of the local bounds
};

class PrimitiveTest : public testing::TestWithParam<PrimitiveCase> {};

}  // namespace

namespace {

void ExpectUnitSizedClosedAndOutwards(const Mesh& mesh, const PrimitiveCase& c, const std::string& what) {
  const Bounds& bounds = mesh.LocalBounds();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(bounds.Size()[i], c.size[i], 1e-3f) << what << " axis " << i;
  EXPECT_NEAR(glm::length(bounds.Center()), 0.0f, 1e-4f) << what;
  ASSERT_EQ(mesh.Indices().size() % 3, 0u) << what;
  ASSERT_FALSE(mesh.Indices().empty()) << what;
  for (const MeshVertex& v : mesh.Vertices()) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << what;
  // Counter-clockwise on screen seen from outside means cross(b - a, c - a) points against
  // the outward normal in our left-handed frame (see the renderer's face culling).
  const auto& vs = mesh.Vertices();
  const auto& is = mesh.Indices();
  for (std::size_t i = 0; i < is.size(); i += 3) {
    ASSERT_LT(is[i + 2], vs.size());
    const glm::vec3 face =
        glm::cross(vs[is[i + 1]].position - vs[is[i]].position, vs[is[i + 2]].position - vs[is[i]].position);
    const glm::vec3 normal = vs[is[i]].normal + vs[is[i + 1]].normal + vs[is[i + 2]].normal;
    ASSERT_LE(glm::dot(face, normal), 0.0f) << what << " triangle " << i / 3;
  }
}

}  // namespace

// Every level of detail too: a coarse level is drawn in place of the full mesh.
TEST_P(PrimitiveTest, IsUnitSizedClosedAndFacesOutwards) {
  const PrimitiveCase& c = GetParam();
  const auto mesh = Mesh::Primitive(c.name);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh, Mesh::Primitive(c.name)) << "primitives are shared";
  ExpectUnitSizedClosedAndOutwards(*mesh, c, c.name);
  for (std::size_t i = 0; i < mesh->DetailLevels().size(); ++i)
    ExpectUnitSizedClosedAndOutwards(*mesh->DetailLevels()[i].mesh, c,
                                     std::string(c.name) + " level " + std::to_string(i + 1));
}

// The capsule is two units tall and the quad has no depth; the others fill a unit cube. The lambda
// names each case after its primitive.
INSTANTIATE_TEST_SUITE_P(All, PrimitiveTest,
                         testing::Values(PrimitiveCase{"box", {1, 1, 1}}, PrimitiveCase{"sphere", {1, 1, 1}},
                                         PrimitiveCase{"cylinder", {1, 1, 1}},
                                         PrimitiveCase{"capsule", {1, 2, 1}},
                                         PrimitiveCase{"cone", {1, 1, 1}}, PrimitiveCase{"quad", {1, 1, 0}},
                                         PrimitiveCase{"roundedBox", {1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each coarser level has fewer triangles and is chosen only while one unit spans few enough
// pixels that its facets stay within the tolerance of the true surface: on a sphere and a
// cylinder, no edge's middle and no triangle's centre strays further on screen.
TEST(Mesh, CurvedPrimitivesGetCoarserLevelsOnlyWhereTheyLookTheSame) {
  for (const char* name : {"sphere", "capsule", "cylinder", "cone", "roundedBox"}) {
    const auto mesh = Mesh::Primitive(name);
    const auto& levels = mesh->DetailLevels();
    ASSERT_FALSE(levels.empty()) << name;
    std::size_t triangles = mesh->Indices().size();
    float pixels = INFINITY;
    for (const Mesh::DetailLevel& level : levels) {
      EXPECT_LT(level.mesh->Indices().size(), triangles) << name;
      EXPECT_LT(level.maxPixelsPerUnit, pixels) << name;
      EXPECT_GT(level.maxPixelsPerUnit, 1.0f) << name;
      triangles = level.mesh->Indices().size();
      pixels = level.maxPixelsPerUnit;
    }
    EXPECT_EQ(&mesh->ForPixelsPerUnit(levels.front().maxPixelsPerUnit * 1.01f), mesh.get()) << name;
    EXPECT_EQ(&mesh->ForPixelsPerUnit(levels.front().maxPixelsPerUnit), levels.front().mesh.get()) << name;
    EXPECT_EQ(&mesh->ForPixelsPerUnit(0.0f), levels.back().mesh.get()) << name;
  }
  struct Surface {
    const char* name;
    float (*gap)(const glm::vec3&);  // local units off the true surface
    float tolerancePixels;
  };
  const Surface surfaces[] = {
      {"sphere", [](const glm::vec3& p) { return 0.5f - glm::length(p); }, Mesh::kFacetTolerancePixels},
      {"cylinder",  // off its side, or on a cap
       [](const glm::vec3& p) {
         return std::min(0.5f - glm::length(glm::vec2(p.x, p.z)), 0.5f - std::abs(p.y));
       },
       Mesh::kRimTolerancePixels},
  };
  for (const Surface& surface : surfaces)
    for (const Mesh::DetailLevel& level : Mesh::Primitive(surface.name)->DetailLevels()) {
      const auto& vs = level.mesh->Vertices();
      const auto& is = level.mesh->Indices();
      float stray = 0.0f;
      for (std::size_t i = 0; i < is.size(); i += 3) {
        const glm::vec3 &a = vs[is[i]].position, &b = vs[is[i + 1]].position, &c = vs[is[i + 2]].position;
        for (const glm::vec3& p : {(a + b) * 0.5f, (b + c) * 0.5f, (c + a) * 0.5f, (a + b + c) / 3.0f})
          stray = std::max(stray, surface.gap(p));
      }
      EXPECT_GT(stray * level.maxPixelsPerUnit, 0.5f * surface.tolerancePixels)
          << surface.name << ": no finer than needed";
      EXPECT_LE(stray * level.maxPixelsPerUnit, surface.tolerancePixels * 1.001f)
          << surface.name << ": pixels off";
    }
  EXPECT_TRUE(Mesh::Primitive("box")->DetailLevels().empty());
  // A cylinder's or cone's circles lie across Y: their length does not count.
  EXPECT_EQ(Mesh::Primitive("cylinder")->CurvedAxes(), glm::vec3(1.0f, 0.0f, 1.0f));
  EXPECT_EQ(Mesh::Primitive("cone")->CurvedAxes(), glm::vec3(1.0f, 0.0f, 1.0f));
  EXPECT_EQ(Mesh::Primitive("sphere")->CurvedAxes(), glm::vec3(1.0f));
}

TEST(Mesh, UnknownPrimitiveIsNull) {
  EXPECT_EQ(Mesh::Primitive("teapot"), nullptr);
  EXPECT_EQ(Mesh::Primitive(""), nullptr);
}

TEST(Mesh, IdsAreUniqueAndVersionsBumpOnChange) {
  Mesh a = Mesh::Box();
  Mesh b = Mesh::Box();
  EXPECT_NE(a.Id(), b.Id());
  const auto version = a.Version();
  // The new triangle replaces the box entirely. Its largest corner coordinates are 2, 3 and 0,
  // while a unit box would have left the bounds at 0.5.
  a.SetGeometry({{{0, 0, 0}, {0, 0, -1}, {}}, {{2, 0, 0}, {0, 0, -1}, {}}, {{0, 3, 0}, {0, 0, -1}, {}}},
                {0, 1, 2});
  EXPECT_GT(a.Version(), version);
  EXPECT_EQ(a.LocalBounds().max, glm::vec3(2, 3, 0));
}

TEST(MeshRenderer, WorldBoundsOfARotatedScaledBox) {
  Scene scene;
  Node& parent = scene.CreateNode("Parent");
  parent.SetPosition({10.0f, 0.0f, 0.0f});
  Node& node = scene.CreateNode("Box", &parent);
  node.SetLocalPosition({0.0f, 2.0f, 0.0f});
  node.SetLocalScale({2.0f, 1.0f, 4.0f});
  node.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});  // local +Z becomes world +X
  // The box's centre lands at (10, 2, 0): the parent gives x, the local position gives y. The
  // scale makes its half extents 1, 0.5 and 2 before the turn.
  auto& renderer = node.AddComponent<MeshRenderer>(Mesh::Primitive("box"));
  const Bounds b = renderer.WorldBounds();
  // 2 x 1 x 4 turned a quarter about Y: 4 along X, 2 along Z.
  EXPECT_NEAR(b.min.x, 8.0f, 1e-4f);
  EXPECT_NEAR(b.max.x, 12.0f, 1e-4f);
  EXPECT_NEAR(b.min.y, 1.5f, 1e-4f);
  EXPECT_NEAR(b.max.y, 2.5f, 1e-4f);
  EXPECT_NEAR(b.min.z, -1.0f, 1e-4f);
  EXPECT_NEAR(b.max.z, 1.0f, 1e-4f);
  // At 45 degrees each horizontal half extent is (half x + half z) / sqrt(2).
  node.SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
  const Bounds d = renderer.WorldBounds();
  // 3 / 1.414 is about 2.12, so the box reaches further along Z than in the quarter turn, where it
  // stopped at 1.
  const float half = (1.0f + 2.0f) / std::sqrt(2.0f);
  EXPECT_NEAR(d.max.x - 10.0f, half, 1e-4f);
  EXPECT_NEAR(d.max.z, half, 1e-4f);
}

TEST(MeshRenderer, ColorOverrideTintsOneRendererOnly) {
  Scene scene;
  auto material = std::make_shared<Material>();
  material->color = {0.2f, 0.4f, 0.6f, 1.0f};
  auto& a = scene.CreateNode("A").AddComponent<MeshRenderer>(Mesh::Primitive("box"), material);
  auto& b = scene.CreateNode("B").AddComponent<MeshRenderer>(Mesh::Primitive("box"), material);
  EXPECT_EQ(a.GetColor(), material->color);
  // Alpha alone is overridden; red, green and blue still come from the shared material.
  a.SetAlpha(0.5f);
  EXPECT_EQ(a.GetColor(), glm::vec4(0.2f, 0.4f, 0.6f, 0.5f));
  EXPECT_EQ(b.GetColor(), material->color);
  // The override must live in the renderer, because writing to the material would also fade b.
  EXPECT_EQ(material->color.a, 1.0f);
  a.ClearColorOverride();
  EXPECT_EQ(a.GetColor(), material->color);
  // Null is accepted and stands for the default material, so the getter does not return null.
  a.SetSharedMaterial(nullptr);
  EXPECT_EQ(a.GetSharedMaterial(), Material::Default());
}
