/*
 * Builds clones of the fixture prefabs in a scene and inspects tree shape, poses, field values,
 * references and wake order. A Prefab comes from the database, Instantiate turns it into nodes,
 * and Sample records what it saw in Awake for the test to compare. The expected values mirror the
 * fixture JSON, so a change to the sample, window or building prefab needs a matching change here.
 * Scene, registry and database are new for each test, while Blob::loads is static and starts from
 * 0 because the fixture resets it.
 */
#include "engine/assets/Prefab.h"

#include <glm/gtc/epsilon.hpp>

#include "AssetsFixture.h"
#include "engine/core/Layers.h"
#include "engine/core/Rotation.h"

namespace {

using namespace AssetTest;
using Engine::Node;
using Engine::Assets::Prefab;

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }
bool Near(const glm::vec4& a, const glm::vec4& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }
// q and -q are the same rotation, hence the absolute value. The dot product is the cosine of half
// the angle between the two, so this limit accepts a difference of about half a degree.
bool Near(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f; }

using PrefabTest = AssetsFixture;

TEST_F(PrefabTest, InstantiateBuildsTheTreeAndReadsEveryFieldKind) {
  auto prefab = database.Load<Prefab>("prefabs/sample");
  EXPECT_EQ(prefab->Name(), "Robber");
  // The root, its two children and the Flashlight below Body: 1 + 2 + 1.
  EXPECT_EQ(prefab->NodeCount(), 4u);

  Node& root = prefab->Instantiate(scene, registry);
  EXPECT_EQ(root.Name(), "Robber");
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_TRUE(root.ActiveInHierarchy());
  EXPECT_EQ(root.Tag(), "Player");
  EXPECT_EQ(root.Layer(), Engine::Layers::kPlayer);
  EXPECT_TRUE(Near(root.LocalPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(root.LocalRotation(), Engine::EulerToQuat({0, 90, 0})));
  EXPECT_TRUE(Near(root.LocalScale(), {2, 2, 2}));
  ASSERT_EQ(root.ChildCount(), 2u);
  Node* body = root.FindChild("Body");
  Node* flashlight = root.FindChild("Body/Flashlight");
  ASSERT_TRUE(body && flashlight);
  EXPECT_FALSE(flashlight->ActiveSelf());
  EXPECT_TRUE(Near(body->LocalPosition(), {0, 1, 0}));

  Sample* s = root.Get<Sample>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->flag);
  EXPECT_EQ(s->count, -7);
  // 200 fits an unsigned char but not a signed one, which ends at 127.
  EXPECT_EQ(s->small, 200);
  EXPECT_FLOAT_EQ(s->speed, 2.5f);
  EXPECT_DOUBLE_EQ(s->precise, 0.125);
  EXPECT_EQ(s->label, "hello");
  EXPECT_EQ(s->size, glm::vec2(4, 5));
  EXPECT_EQ(s->offset, glm::vec3(1, 0, -1));
  EXPECT_TRUE(Near(s->tint, {0.5f, 0.25f, 1.0f, 0.75f}));
  // 128 / 255 is about 0.502, far enough from 0.5 for the 1e-4 tolerance to tell them apart.
  EXPECT_TRUE(Near(s->hexTint, {1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}));
  EXPECT_TRUE(Near(s->turn, Engine::EulerToQuat({0, 90, 0})));
  EXPECT_EQ(s->mood, Mood::Angry);
  EXPECT_EQ(s->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s->switches, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(s->words, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(s->path.size(), 2u);
  EXPECT_EQ(s->path[0].at, glm::vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(s->path[0].wait, 0.5f);
  EXPECT_EQ(s->path[0].look, body);  // a reference inside a record inside a list
  EXPECT_EQ(s->path[1].wait, 0.0f);
  EXPECT_EQ(s->home.at, glm::vec3(9, 9, 9));

  EXPECT_EQ(s->target, flashlight);
  EXPECT_EQ(s->weakTarget.Get(), body);
  EXPECT_EQ(s->self, &root);
  // The prefab holds two Markers, and their ids, 1 on the root and 2 on the Flashlight, show which
  // one a reference found.
  EXPECT_EQ(s->marker, flashlight->Get<Marker>());
  EXPECT_EQ(s->weakMarker.Get(), flashlight->Get<Marker>());
  EXPECT_EQ(s->marker->id, 2);
  EXPECT_EQ(s->rootMarker, root.Get<Marker>());
  EXPECT_EQ(s->rootMarker->id, 1);
  EXPECT_EQ(s->anyMarker, flashlight->Get<Marker>());  // "@Path" for a component field: its first one

  // Compares the pointers, so the field must hold the cached prefab itself and not an equal copy.
  EXPECT_EQ(s->spawn, database.Load<Prefab>("prefabs/window"));
  ASSERT_NE(s->blob, nullptr);
  EXPECT_EQ(s->blob->value, 5);
  EXPECT_EQ(s->blob->note, "a coin");
}

TEST_F(PrefabTest, ReferencesPointIntoEachNewCloneAndSurviveOthersBeingDestroyed) {
  auto prefab = database.Load<Prefab>("prefabs/sample");
  Node& first = prefab->Instantiate(scene, registry);
  Node& second = prefab->Instantiate(scene, registry);
  Sample* a = first.Get<Sample>();
  Sample* b = second.Get<Sample>();
  // Both clones use the same node names, so each expected node is looked up from its own root. A
  // pointer shared through the prefab would be wrong for at least one clone.
  EXPECT_EQ(a->target, first.FindChild("Body/Flashlight"));
  EXPECT_EQ(b->target, second.FindChild("Body/Flashlight"));
  EXPECT_EQ(b->self, &second);
  EXPECT_EQ(b->marker, second.FindChild("Body/Flashlight")->Get<Marker>());

  // From here on first, a and the nodes below first must not be touched; the checks use the second
  // clone alone.
  scene.Destroy(first);
  scene.FlushDestroyed();
  EXPECT_FALSE(b->weakTarget.Get() == nullptr);
  EXPECT_EQ(b->weakTarget.Get(), second.FindChild("Body"));
}

TEST_F(PrefabTest, AwakeRunsOnceWithEveryFieldAndThePoseAlreadySet) {
  auto prefab = database.Load<Prefab>("prefabs/sample");
  Node& parent = scene.CreateNode("Parent");
  // The parent is moved, turned and scaled so that a world pose can't pass for a local one. Taken
  // as local, the height 5 would be doubled to 10 by the parent's scale.
  parent.SetPosition({10, 0, 0});
  parent.SetRotation(Engine::EulerToQuat({0, 90, 0}));
  parent.SetLocalScale({2, 2, 2});
  const glm::quat rotation = Engine::EulerToQuat({0, 0, 30});

  // This overload takes position and rotation in world space, even when a parent is given.
  Node& root = prefab->Instantiate(scene, registry, {4, 5, 6}, rotation, &parent);
  Sample* s = root.Get<Sample>();
  EXPECT_EQ(s->awakeCount, 1);
  EXPECT_FLOAT_EQ(s->speedAtAwake, 2.5f);
  EXPECT_EQ(s->targetAtAwake, root.FindChild("Body/Flashlight"));  // a reference to a later node
  EXPECT_TRUE(Near(s->positionAtAwake, {4, 5, 6}));
  EXPECT_EQ(root.Parent(), &parent);
  EXPECT_TRUE(Near(root.Position(), {4, 5, 6}));
  EXPECT_TRUE(Near(root.Rotation(), rotation));
}

TEST_F(PrefabTest, ComponentsOfInactiveAuthoredNodesWakeOnlyWhenActivated) {
  auto prefab = database.Load<Prefab>("prefabs/window");
  // Shut is an inactive instance of the window inside the building.
  Node& building = database.Load<Prefab>("prefabs/building")->Instantiate(scene, registry);
  Node* shut = building.FindChild("Floor/Shut");
  ASSERT_NE(shut, nullptr);
  Sample* sample = shut->Get<Sample>();
  // Instantiate has finished, yet nothing under an inactive node has woken.
  EXPECT_EQ(sample->awakeCount, 0);
  EXPECT_EQ(sample->target, shut->FindChild("Frame"));  // set though still asleep
  // Waking happens inside SetActive, without waiting for a scene update, so the count can be
  // checked at once.
  shut->SetActive(true);
  EXPECT_EQ(sample->awakeCount, 1);
  (void)prefab;
}

TEST_F(PrefabTest, NestedPrefabsTakeTheirOverridesAndKeepTheirOwnReferences) {
  auto building = database.Load<Prefab>("prefabs/building");
  // The building's own root and Floor, plus three windows of two nodes each (the window and its
  // Frame): 8.
  EXPECT_EQ(building->NodeCount(), 2u + 3u * 2u);
  Node& root = building->Instantiate(scene, registry);
  Node* floor = root.FindChild("Floor");
  ASSERT_NE(floor, nullptr);
  ASSERT_EQ(floor->ChildCount(), 3u);

  // Fetched by index because this test is about the name it ends up with.
  Node* plain = floor->Child(0);
  EXPECT_EQ(plain->Name(), "Window");  // the prefab's own name without an override
  EXPECT_TRUE(Near(plain->LocalPosition(), {0, 0, 0}));

  Node* moved = root.FindChild("Floor/Window2");
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(Near(moved->LocalPosition(), {3, 0, 0}));
  EXPECT_TRUE(Near(moved->LocalRotation(), Engine::EulerToQuat({0, 180, 0})));
  EXPECT_TRUE(Near(moved->LocalScale(), {1, 2, 1}));
  // The overrides apply to the window's root. Frame keeps its authored local position, though the
  // doubled height now places it 1 unit above that root instead of 0.5.
  EXPECT_TRUE(Near(moved->FindChild("Frame")->LocalPosition(), {0, 0.5f, 0}));

  Node* shut = root.FindChild("Floor/Shut");
  EXPECT_FALSE(shut->ActiveSelf());
  EXPECT_EQ(shut->Tag(), "Closed");
  EXPECT_EQ(shut->Layer(), Engine::Layers::kPlayer);

  // Each window's "@Frame" is its own frame; the building reaches into one of them.
  for (Node* window : {plain, moved, shut})
    EXPECT_EQ(window->Get<Sample>()->target, window->FindChild("Frame"));
  Sample* outer = root.Get<Sample>();
  // References written in the building may point at nodes and components that a nested prefab
  // brings in.
  EXPECT_EQ(outer->target, moved);
  EXPECT_EQ(outer->marker, moved->FindChild("Frame")->Get<Marker>());
}

TEST_F(PrefabTest, SharedAssetsAreLoadedOnceAndCachedByPath) {
  // Get looks in the cache and doesn't load, so it gives null until something else has loaded the
  // asset.
  EXPECT_EQ(database.Get<Prefab>("prefabs/window"), nullptr);
  auto building = database.Load<Prefab>("prefabs/building");
  auto window = database.Get<Prefab>("prefabs/window");
  ASSERT_NE(window, nullptr);  // loaded as the building's nested prefab
  // The path with ".json" and the one without lead to the same cache entry.
  EXPECT_EQ(database.Load<Prefab>("prefabs/window.json"), window);
  EXPECT_EQ(database.Load<Prefab>("prefabs/building"), building);

  building->Instantiate(scene, registry);
  building->Instantiate(scene, registry);
  database.Load<Prefab>("prefabs/sample")->Instantiate(scene, registry);
  EXPECT_EQ(Blob::loads, 1);
  // Relies on the blob being cached by now: the two arguments may be evaluated in either order,
  // and Get could come first.
  EXPECT_EQ(database.Load<Blob>("blobs/coin"), database.Get<Blob>("blobs/coin"));
}

TEST_F(PrefabTest, TheRootPoseOverloadKeepsTheAuthoredPoseUnderAParent) {
  Node& parent = scene.CreateNode("Parent");
  parent.SetPosition({0, 100, 0});
  Node& root = database.Load<Prefab>("prefabs/sample")->Instantiate(scene, registry, &parent);
  EXPECT_EQ(root.Parent(), &parent);
  EXPECT_TRUE(Near(root.LocalPosition(), {1, 2, 3}));
  // The authored height 2 is added to the parent's 100, since the parent is neither turned nor
  // scaled.
  EXPECT_TRUE(Near(root.Position(), {1, 102, 3}));
}

TEST_F(PrefabTest, InstantiatingWithARegistryThatLacksATypeFailsAndLeavesNothingBehind) {
  auto prefab = database.Load<Prefab>("prefabs/window");
  Engine::Assets::ComponentRegistry partial;
  // Marker is left out on purpose. The prefab was loaded through the fixture's database, but
  // component types are looked up in the registry handed to Instantiate.
  partial.Register<Sample>("Sample");
  const std::size_t roots = scene.RootCount();
  const std::string message = ErrorOf([&] { prefab->Instantiate(scene, partial); });
  // rfind from position 0 that returns 0 means "starts with", which leaves the rest of the message
  // free to change.
  EXPECT_EQ(message.rfind(
                "prefabs/window.json: /children/0/components/0/type: unknown component type \"Marker\"", 0),
            0u)
      << message;
  // Checked before the flush: a failed clone must not appear among the roots even for a moment.
  EXPECT_EQ(scene.RootCount(), roots);
  scene.FlushDestroyed();
  // The flush comes first so that nodes already marked for destruction don't count as leftovers.
  EXPECT_EQ(scene.StagingRoot().ChildCount(), 0u);
}

}  // namespace
