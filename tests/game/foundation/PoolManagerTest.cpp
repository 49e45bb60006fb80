/*
 * Exercises PoolManager, which clones a prefab template when no idle object is left and otherwise
 * hands out one that was pushed back, keeping idle objects in queues by name. The fixture adds a
 * Crate kind that records its place on each OnPop, and loads one template with it and one with a
 * plain PoolObject. Tests compare pointers to tell a reused object from a new clone, and read
 * CreatedCount and IdleCount to follow what the pool did.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PoolFixture.h"
#include "engine/core/Log.h"
#include "game/foundation/PoolObjectsManager.h"

using Engine::Node;
using Pool::PoolManager;
using Pool::PoolObject;

namespace {

// A pooled kind that remembers where it was when OnPop ran.
struct Crate : PoolObject {
  // Starts at a position the tests don't use, so a zero or a real place can only come from OnPop.
  glm::vec3 poppedAt{-1.0f};
  Node* poppedUnder = nullptr;
  int pops = 0;
  // Position and parent are recorded before the base version runs, so they show what the pool had
  // set up by the time of the call.
  void OnPop() override {
    poppedAt = Position();
    poppedUnder = GetNode().Parent();
    ++pops;
    PoolObject::OnPop();
  }
};

const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Members are initialised in order, so registered must stay above the templates: loading crate
// needs the Crate type in the registry. The comma expression runs the registration and yields
// true. The base fixture, with its registry and folder, is built before them all.
struct PoolManagerTest : PoolTest::PoolFixture {
  // Registered before the templates below are loaded.
  bool registered = (registry.Register<Crate>("Crate"), true);
  const Engine::Assets::Prefab& crate =
      Template("prefabs/crate", R"({ "name": "Crate", "components": [ { "type": "Crate" } ] })");
  const Engine::Assets::Prefab& plain =
      Template("prefabs/plain", R"({ "name": "Plain", "components": [ { "type": "PoolObject" } ] })");
};

}  // namespace

TEST_F(PoolManagerTest, PublishesItself) { EXPECT_EQ(PoolManager::Instance(), &pool); }

TEST_F(PoolManagerTest, CloneIsNamedLikeTheTemplateAndReusedAfterPush) {
  Crate* first = pool.PopOrCreate<Crate>(crate, {1, 2, 3}, kIdentity, &container);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetNode().Name(), "Crate");
  EXPECT_EQ(first->Group(), "Crate");
  EXPECT_TRUE(first->GetNode().ActiveInHierarchy());
  EXPECT_EQ(first->poppedAt, glm::vec3(1, 2, 3));  // OnPop runs with the object in place
  EXPECT_EQ(first->poppedUnder, &container);

  first->Push();
  EXPECT_FALSE(first->GetNode().ActiveSelf());
  EXPECT_TRUE(first->IsInPool());
  EXPECT_EQ(pool.IdleCount("Crate"), 1u);

  Node& elsewhere = scene.CreateNode("Elsewhere");
  // The new parent is away from the origin, so standing at {4, 5, 6} afterwards proves that the
  // position argument is in world space.
  elsewhere.SetPosition({100, 0, 0});
  const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  Crate* again = pool.PopOrCreate<Crate>(crate, {4, 5, 6}, turned, &elsewhere);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->GetNode().ActiveSelf());
  EXPECT_EQ(again->GetNode().Parent(), &elsewhere);
  EXPECT_NEAR(glm::distance(again->Position(), glm::vec3(4, 5, 6)), 0.0f, 1e-4f);
  // A quaternion and its negative are the same rotation, so only the size of the dot product
  // counts.
  EXPECT_NEAR(std::abs(glm::dot(again->Rotation(), turned)), 1.0f, 1e-5f);
  EXPECT_EQ(again->poppedAt, again->Position());
  // OnPop runs on the first hand-out of a new clone as well as on reuse.
  EXPECT_EQ(again->pops, 2);
  EXPECT_EQ(pool.CreatedCount(), 1u);
  EXPECT_EQ(pool.IdleCount("Crate"), 0u);
}

TEST_F(PoolManagerTest, IdleObjectsComeBackFirstInFirstOut) {
  std::vector<Crate*> made;
  for (int i = 0; i < 3; ++i) made.push_back(pool.PopOrCreate<Crate>(crate, &container));
  // Pushed in neither creation order nor its reverse, so the queue can't be mistaken for a stack
  // or a scan in creation order.
  const int order[] = {2, 0, 1};
  for (int i : order) made[static_cast<std::size_t>(i)]->Push();
  for (int i : order)
    EXPECT_EQ(pool.PopOrCreate<Crate>(crate, &container), made[static_cast<std::size_t>(i)]);
  EXPECT_EQ(pool.CreatedCount(), 3u);
}

TEST_F(PoolManagerTest, WarmRebuildCreatesNoNewObjects) {
  std::vector<Crate*> floors;
  std::vector<PoolObject*> extras;
  // Appends to both lists, so it relies on ClearList having emptied them before the next round.
  auto build = [&] {
    for (int i = 0; i < 30; ++i)
      floors.push_back(pool.PopOrCreate<Crate>(crate, {0, 3.0f * i, 0}, kIdentity, &container));
    for (int i = 0; i < 5; ++i) extras.push_back(pool.PopOrCreate<PoolObject>(plain, &container));
  };
  build();
  const std::vector<Crate*> firstFloors = floors;
  EXPECT_EQ(pool.CreatedCount(), 35u);
  for (int level = 0; level < 3; ++level) {
    // ClearList takes a list by reference or by pointer; either way it pushes each object and
    // empties the list.
    pool.ClearList(floors);
    pool.ClearList(&extras);
    EXPECT_TRUE(floors.empty());
    EXPECT_EQ(pool.IdleCount("Crate"), 30u);
    build();
    EXPECT_EQ(pool.CreatedCount(), 35u);
    EXPECT_EQ(floors, firstFloors);  // pushed in list order, so they come back in it
  }
  EXPECT_EQ(container.ChildCount(), 35u);
}

TEST_F(PoolManagerTest, ListHelpersAndEmptyGroups) {
  // Pop never clones, unlike PopOrCreate: an empty group gives null.
  EXPECT_EQ(pool.Pop<Crate>("Crate"), nullptr);
  EXPECT_FALSE(pool.HasGroup("Crate"));  // asking creates no queue

  std::vector<Crate*> empty;
  pool.ClearList(empty);
  pool.ClearList(static_cast<std::vector<Crate*>*>(nullptr));
  EXPECT_FALSE(pool.HasGroup("Crate"));

  std::vector<Crate*> list = {pool.PopOrCreate<Crate>(crate, &container),
                              pool.PopOrCreate<Crate>(crate, &container)};
  Crate* second = list[1];
  // The object leaves the list and goes to the pool in one call.
  pool.HideObject(second, &list);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(second->IsInPool());
  pool.HideObject<Crate>(nullptr, &list);
  // Without a list nothing happens at all: the object isn't pushed and stays in use.
  pool.HideObject(list[0], static_cast<std::vector<Crate*>*>(nullptr));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0]->IsInPool());
}

TEST_F(PoolManagerTest, PushingAnIdleObjectAgainNeverHandsItOutTwice) {
  Crate* a = pool.PopOrCreate<Crate>(crate, &container);
  a->Push();
  a->GetNode().SetActive(true);  // switched on again without being taken (a replayed effect)
  // The second push must switch the object off but not queue it again. With two entries in the
  // queue, the two pops below would give the same crate to two users.
  a->Push();
  EXPECT_FALSE(a->GetNode().ActiveSelf());
  EXPECT_EQ(pool.IdleCount("Crate"), 1u);
  Crate* first = pool.PopOrCreate<Crate>(crate, &container);
  Crate* second = pool.PopOrCreate<Crate>(crate, &container);
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a);
}

TEST_F(PoolManagerTest, DestroyedIdleObjectIsDroppedAndReplaced) {
  Crate* a = pool.PopOrCreate<Crate>(crate, &container);
  Crate* b = pool.PopOrCreate<Crate>(crate, &container);
  a->Push();
  b->Push();
  scene.Destroy(a->GetNode());
  // Destroy takes full effect at the flush, after which the queue's first entry refers to a dead
  // object.
  scene.FlushDestroyed();
  EXPECT_EQ(pool.PopOrCreate<Crate>(crate, &container), b);  // the dead one is skipped
  Crate* fresh = pool.PopOrCreate<Crate>(crate, &container);
  EXPECT_NE(fresh, b);
  // The count is of clones ever made, so destroying one doesn't lower it: a, b and the fresh one
  // make 3.
  EXPECT_EQ(pool.CreatedCount(), 3u);
  EXPECT_EQ(pool.IdleCount("Crate"), 0u);
}

TEST_F(PoolManagerTest, LoadPrefillsIdleClones) {
  pool.Load(crate, 4, &container);
  EXPECT_EQ(pool.IdleCount("Crate"), 4u);
  EXPECT_EQ(pool.CreatedCount(), 4u);
  for (std::size_t i = 0; i < container.ChildCount(); ++i) EXPECT_FALSE(container.Child(i)->ActiveSelf());
  // Four pops use up the prefilled clones exactly, so the created count must not move.
  for (int i = 0; i < 4; ++i) pool.PopOrCreate<Crate>(crate, &container);
  EXPECT_EQ(pool.CreatedCount(), 4u);
}

TEST_F(PoolManagerTest, WrongKindIsAnErrorNotAHandOut) {
  // A second template under the name "Crate" that is not a Crate: the name rule is broken.
  const auto& impostor =
      Template("prefabs/impostor", R"({ "name": "Crate", "components": [ { "type": "PoolObject" } ] })");
  // A legal request, since the impostor is a PoolObject. Its group is its name, so pushing it puts
  // it in the queue that real crates come from.
  PoolObject* wrong = pool.PopOrCreate<PoolObject>(impostor, &container);
  wrong->Push();
  Engine::LogCapture log;
  EXPECT_EQ(pool.Pop<Crate>("Crate"), nullptr);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Crate"));
  EXPECT_EQ(pool.IdleCount("Crate"), 1u);  // kept for a user of the right kind

  // A template whose root lacks the kind asked for.
  Engine::LogCapture missing;
  // The clone can't be used as a Crate, so the caller gets null and must check for it; the error
  // names the template's file.
  EXPECT_EQ(pool.PopOrCreate<Crate>(plain, &container), nullptr);
  EXPECT_TRUE(missing.Contains(Engine::LogLevel::Error, "prefabs/plain.json"));
}

// Counts once at the start and then after each wait, and never ends by itself. The counter must
// outlive the object that runs it.
Engine::Routine CountSteps(int* steps) {
  for (;;) {
    ++*steps;
    co_await Engine::Seconds{0.1f};
  }
}

TEST_F(PoolManagerTest, SequencesOfAPooledObjectEndWhenItIsPushed) {
  // The local crate hides the fixture's template of the same name, hence this->crate below.
  Crate* crate = pool.PopOrCreate<Crate>(this->crate, &container);
  int steps = 0;
  crate->StartRoutine(CountSteps(&steps));
  loop.Run(12, 0.1f);
  const int before = steps;
  // A loose bound: it only has to show that the sequence was running before the push.
  EXPECT_GT(before, 5);
  crate->Push();
  loop.Run(12, 0.1f);
  EXPECT_EQ(steps, before);
  // Taken again, it does not resume the old sequence.
  pool.PopOrCreate<Crate>(this->crate, &container);
  loop.Run(12, 0.1f);
  EXPECT_EQ(steps, before);
}

TEST_F(PoolManagerTest, ObjectsManagerPlacesUnderItsContainer) {
  Pool::PoolObjectsManager objects(&container);
  std::vector<Crate*> list = {objects.Create<Crate>(crate, {0, 1, 0}, kIdentity)};
  EXPECT_EQ(list[0]->GetNode().Parent(), &container);
  // The list comes first here, the reverse of HideObject. The crate turns up in the fixture's pool
  // although no pool was passed in.
  objects.Hide(&list, list[0]);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(pool.IdleCount("Crate"), 1u);
}
