/*
 * Drives a Scene through a FrameLoop and checks the exact order of component hooks as strings in a
 * shared journal. Adding a component, activating a node and reparenting it report to the journal
 * at once, while Start, the update hooks and destruction wait for loop.Step. The tests therefore
 * read the journal, clear it, step, and read it again, so that each comparison covers one phase.
 * The last tests leave the loop out and check the hook mask, name and path search, and component
 * lookup directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"

using namespace Engine;

namespace {

// Records every hook it receives into a shared journal as "<name>.<Hook>".
struct Recorder : Component {
  // Not owned. It must outlive the component, because OnDestroy still writes through it while the
  // scene is torn down.
  std::vector<std::string>* journal = nullptr;
  std::string name;
  Recorder(std::vector<std::string>* j, std::string n) : journal(j), name(std::move(n)) {}
  // Note("Awake") on a recorder named "a" appends "a.Awake".
  void Note(const char* hook) { journal->push_back(name + "." + hook); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

struct NoHooks : Component {};

struct LifecycleTest : testing::Test {
  std::vector<std::string> journal;  // outlives the scene, whose teardown still reports
  Scene scene;
  // Declared after scene because it is built from it. Members are destroyed in reverse, so the
  // loop goes first, then the scene, then the journal.
  FrameLoop loop{scene};
};

}  // namespace

TEST_F(LifecycleTest, AwakeAndEnableRunAtOnceStartAndUpdatesNextFrame) {
  Node& node = scene.CreateNode("A");
  // The node is active, so Awake and OnEnable have both run by the time AddComponent returns.
  node.AddComponent<Recorder>(&journal, "a");
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  journal.clear();
  // The expected list holds exactly one FixedUpdate for a step of 0.02, and it comes before
  // Update.
  loop.Step(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveParentDefersAwakeUntilActivation) {
  Node& parent = scene.CreateNode("P");
  parent.SetActive(false);
  Node& child = scene.CreateNode("C", &parent);
  auto& recorder = child.AddComponent<Recorder>(&journal, "c");
  // Disabling the component while the parent is still inactive separates the two conditions:
  // activation alone brings Awake, and OnEnable has to wait for the component's own flag.
  recorder.SetEnabled(false);
  EXPECT_TRUE(journal.empty());
  parent.SetActive(true);
  // Awake runs even for a disabled component; OnEnable does not.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake"}));
  loop.Step(0.02f);
  // Still only "c.Awake": a disabled component gets no updates, and its Start is held back rather
  // than used up.
  EXPECT_EQ(journal.size(), 1u);
  recorder.SetEnabled(true);
  // The first step after enabling delivers the postponed Start ahead of the updates.
  loop.Step(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAncestorDisablesDescendantsAndStopsCallbacks) {
  Node& root = scene.CreateNode("Root");
  Node& child = scene.CreateNode("Child", &root);
  child.AddComponent<Recorder>(&journal, "c");
  loop.Step(0.02f);
  journal.clear();
  root.SetActive(false);
  // The two queries differ on purpose: the child's own flag is untouched, but an inactive ancestor
  // makes it inactive in the hierarchy.
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable"}));
  loop.Step(0.02f);
  // The step adds nothing to the single OnDisable entry, so no update hook ran under the inactive
  // root.
  EXPECT_EQ(journal.size(), 1u);
  root.SetActive(true);
  EXPECT_EQ(journal.back(), "c.OnEnable");
  journal.clear();
  loop.Step(0.02f);  // Start runs once only
  EXPECT_EQ(journal, (std::vector<std::string>{"c.FixedUpdate", "c.Update", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndWeakRefsDie) {
  Node& node = scene.CreateNode("Doomed");
  Node& child = scene.CreateNode("Kid", &node);
  auto& recorder = child.AddComponent<Recorder>(&journal, "k");
  // One weak reference is to the destroyed node and the other to a component on its child, so both
  // expiring shows that the whole subtree goes.
  Weak<Node> weakNode(&node);
  Weak<Recorder> weakComponent(&recorder);
  // Uses up Start, so that the later list holds only update and teardown hooks.
  loop.Step(0.02f);
  journal.clear();
  // Destroy only schedules the removal. The next Step runs the callbacks first and tears the
  // subtree down after LateUpdate.
  scene.Destroy(node);
  EXPECT_TRUE(weakNode);  // still readable this frame
  EXPECT_EQ(scene.Find("Doomed"), &node);
  loop.Step(0.02f);
  EXPECT_FALSE(weakNode);
  EXPECT_FALSE(weakComponent);
  EXPECT_EQ(scene.Find("Doomed"), nullptr);
  // It still got this frame's callbacks, then disable and destroy.
  EXPECT_EQ(journal, (std::vector<std::string>{"k.FixedUpdate", "k.Update", "k.LateUpdate", "k.OnDisable", "k.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyingParentAndChildInOneFrameIsSafe) {
  Node& parent = scene.CreateNode("P");
  Node& child = scene.CreateNode("C", &parent);
  child.AddComponent<Recorder>(&journal, "c");
  // The child is scheduled first and is also part of the parent's subtree, so teardown can reach
  // it by two routes. Its OnDestroy must still be reported exactly once.
  scene.Destroy(child);
  scene.Destroy(parent);
  loop.Step(0.02f);
  EXPECT_EQ(scene.RootCount(), 0u);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.OnDestroy"), 1);
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
  struct Spawner : Component {
    std::vector<std::string>* journal;
    // Makes the spawn happen once. Without it the second Step would add another "s" and put extra
    // entries in the journal.
    bool spawned = false;
    explicit Spawner(std::vector<std::string>* j) : journal(j) {}
    void Update() override {
      if (spawned) return;
      spawned = true;
      GetScene().CreateNode("Spawned").AddComponent<Recorder>(journal, "s");
    }
  };
  scene.CreateNode("Spawner").AddComponent<Spawner>(&journal);
  loop.Step(0.02f);
  // The new component wakes inside the spawner's Update, but it does not join the rest of that
  // frame: not even LateUpdate, which is still to come, reaches it.
  EXPECT_EQ(journal, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
  journal.clear();
  loop.Step(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"s.Start", "s.FixedUpdate", "s.Update", "s.LateUpdate"}));
}

TEST_F(LifecycleTest, StagingRootKeepsPrefabAsleepUntilMovedOut) {
  // A node under the staging root counts as inactive, so its component does not wake and Find does
  // not see it.
  Node& built = scene.CreateNode("Built", &scene.StagingRoot());
  built.AddComponent<Recorder>(&journal, "b");
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(scene.Find("Built"), nullptr);
  // A null parent makes the node a scene root. That activates it, and the pending Awake and
  // OnEnable run inside this call.
  built.SetParent(nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
  EXPECT_EQ(scene.Find("Built"), &built);
}

TEST(HookDetection, OnlyOverriddenHooksAreListed) {
  EXPECT_EQ(detail::HooksOf<NoHooks>(), 0);
  // Recorder overrides eight hooks, yet the mask holds only the three that run per frame. Start,
  // Awake and the others are not part of it.
  EXPECT_EQ(detail::HooksOf<Recorder>(), kHookUpdate | kHookFixedUpdate | kHookLateUpdate);
}

TEST(SceneFind, FindsActiveNodesByNameAndPathInHierarchyOrder) {
  Scene scene;
  Node& a = scene.CreateNode("A");
  Node& b = scene.CreateNode("B", &a);
  Node& c1 = scene.CreateNode("C", &b);
  Node& other = scene.CreateNode("Other");
  Node& c2 = scene.CreateNode("C", &other);
  // Both nodes named "C" match. The one under A wins because A was created before Other and its
  // subtree is searched first.
  EXPECT_EQ(scene.Find("C"), &c1);
  EXPECT_EQ(scene.Find("Other/C"), &c2);
  EXPECT_EQ(scene.Find("A/B/C"), &c1);
  EXPECT_EQ(scene.Find("/B/C"), nullptr);  // anchored: B is not a root
  EXPECT_EQ(scene.Find("/A/B"), &b);
  // Switching B off also hides the C below it, so the plain name now falls through to the second C
  // and the full path finds nothing.
  b.SetActive(false);
  EXPECT_EQ(scene.Find("C"), &c2);
  EXPECT_EQ(scene.Find("A/B/C"), nullptr);
  EXPECT_EQ(a.FindChild("B/C"), &c1);  // FindChild ignores activation
  EXPECT_EQ(scene.Find(""), nullptr);
}

TEST(SceneLookup, GetInParentAndChildren) {
  Scene scene;
  struct Marker : Component {};
  Node& root = scene.CreateNode("Root");
  Node& mid = scene.CreateNode("Mid", &root);
  Node& leaf = scene.CreateNode("Leaf", &mid);
  auto& marker = root.AddComponent<Marker>();
  auto& deep = leaf.AddComponent<Marker>();
  // The search begins at the node itself, so leaf gets its own marker. Mid has none and continues
  // up to root.
  EXPECT_EQ(leaf.GetInParent<Marker>(), &deep);
  EXPECT_EQ(mid.GetInParent<Marker>(), &marker);
  EXPECT_EQ(mid.GetInChildren<Marker>(), &deep);
  leaf.SetActive(false);
  // Inactive nodes are skipped by default; passing true includes them.
  EXPECT_EQ(mid.GetInChildren<Marker>(), nullptr);
  EXPECT_EQ(mid.GetInChildren<Marker>(true), &deep);
}
