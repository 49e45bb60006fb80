// The renderer's registration: constant work per register and unregister whatever the count
// (a level of thousands of floors registers hundreds of thousands of renderers while it
// loads), and the same set of drawn objects as a plain list would hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RegisteredList.h"
#include "engine/render/Renderer.h"

using namespace Engine;

namespace {

// Counts every look at its slot: the list's only way to find an item without a search.
struct Probe {
  RegistrySlot slot;
  int looks = 0;
  RegistrySlot& Slot() {
    ++looks;
    return slot;
  }
};

std::set<const Probe*> Members(const RegisteredList<Probe>& list) { return {list.begin(), list.end()}; }

}  // namespace

TEST(RegisteredListTest, AddAndRemoveTouchAFewItemsWhateverTheCount) {
  for (const std::size_t count : {std::size_t{10}, std::size_t{200000}}) {
    std::vector<Probe> probes(count);
    RegisteredList<Probe> list;
    for (Probe& probe : probes) list.Add(probe);
    ASSERT_EQ(list.size(), count);
    // The first, one in the middle and the last: no position costs more than another.
    for (Probe* probe : {&probes.front(), &probes[count / 2], &probes.back()}) {
      for (Probe& p : probes) p.looks = 0;
      list.Remove(*probe);
      list.Add(*probe);
      int looks = 0;
      for (const Probe& p : probes) looks += p.looks;
      EXPECT_LE(looks, 8) << count << " items";
    }
  }
}

TEST(RegisteredListTest, HoldsExactlyWhatWasAddedAndNotRemoved) {
  std::vector<Probe> probes(64);
  RegisteredList<Probe> list;
  std::set<const Probe*> expected;
  std::mt19937 random(7);
  for (int step = 0; step < 2000; ++step) {
    Probe& probe = probes[random() % probes.size()];
    if (random() % 2) {
      list.Add(probe);  // twice is once
      expected.insert(&probe);
    } else {
      list.Remove(probe);  // absent is nothing
      expected.erase(&probe);
    }
    ASSERT_EQ(Members(list), expected) << "step " << step;
    ASSERT_EQ(list.size(), expected.size());
  }
}

TEST(RegisteredListTest, ACopyOfARegisteredItemIsNotRegistered) {
  std::vector<Probe> probes(3);
  RegisteredList<Probe> list;
  for (Probe& probe : probes) list.Add(probe);
  Probe copy = probes[2];
  EXPECT_FALSE(list.Contains(copy));
  list.Remove(copy);  // must not take probes[2] out
  EXPECT_EQ(list.size(), 3u);
  list.Add(copy);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_TRUE(list.Contains(probes[2]));
}

// Through the components: enabling and disabling renderers in any order leaves exactly the
// enabled ones drawn.
TEST(RegisteredListTest, TheRendererDrawsExactlyTheEnabledRenderers) {
  Scene scene;
  Renderer& renderer = scene.GetOrAddSystem<Renderer>();
  Node& eye = scene.CreateNode("Camera");
  eye.SetPosition({0.0f, 0.0f, -10.0f});
  const Camera& camera = eye.AddComponent<Camera>();
  std::vector<MeshRenderer*> renderers;
  for (int i = 0; i < 30; ++i) {
    Node& node = scene.CreateNode("Box");
    node.SetPosition({(i % 6) - 3.0f, (i / 6) * 0.5f - 1.0f, 5.0f});
    renderers.push_back(&node.AddComponent<MeshRenderer>(Mesh::Primitive("box")));
  }
  for (int i = 0; i < 30; i += 3) renderers[i]->GetNode().SetActive(false);
  for (int i = 0; i < 30; i += 6) renderers[i]->GetNode().SetActive(true);
  renderers[1]->SetEnabled(false);
  renderers[1]->SetEnabled(true);
  renderers[2]->SetEnabled(false);
  std::multiset<std::pair<float, float>> expected, drawn;
  for (MeshRenderer* r : renderers)
    if (r->IsActiveAndEnabled()) expected.insert({r->GetNode().Position().x, r->GetNode().Position().y});
  ASSERT_EQ(expected.size(), 24u);
  renderer.PrepareFrame(camera);
  for (const DrawItem& item : renderer.OpaqueItems()) drawn.insert({item.model[3].x, item.model[3].y});
  EXPECT_EQ(drawn, expected);
}
