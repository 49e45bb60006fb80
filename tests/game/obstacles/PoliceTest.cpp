// The window officer, on the shipped template: waking, the lean-out and its light spot, the
// kick, the reset and the round trip through the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "../../support/AllocationCounter.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/RenderAssets.h"
#include "game/GameComponents.h"
#include "game/foundation/PoolManager.h"
#include "game/obstacles/ObstaclesRegistration.h"
#include "game/obstacles/police/Police.h"
#include "game/obstacles/police/PoliceAnimationHash.h"

namespace {

using Gameplay::Obstacles::Police;

// The empty registry is a function-local static, so the reference handed to
// RegisterAnimationAssets outlives the fixtures and their databases.
const Engine::BehaviourRegistry& NoBehaviours() {
  static const Engine::BehaviourRegistry behaviours;
  return behaviours;
}

// Builds a small world around one pool and one robber, then loads the shipped officer template
// into it. Members are initialised in the order they are declared: the registry comes before the
// database that takes its address, and the scene before the loop, the pool and the nodes that live
// in it. The constructor body then registers the component types, and the prefab is loaded last
// because its parts need them.
class PoliceTest : public ::testing::Test {
 protected:
  // The helpers below take seconds and turn them into whole steps of this length.
  static constexpr float kFrame = 1.0f / 60.0f;
  // A right-hand window of a floor: where the obstacle controller puts an officer.
  static constexpr glm::vec3 kWindow{2.0f, 7.6f, -0.05f};

  PoliceTest() {
    Game::RegisterGameComponents(registry);
    // Registers the obstacles only if the call before did not bring them along, so "Police" is not
    // registered twice.
    if (!registry.Has("Police")) Game::RegisterObstaclesComponents(registry);
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterRenderAssets(database, registry);
    Engine::RegisterAnimationAssets(database, registry, NoBehaviours());
    // Spawn hands the pool a prefab and a place but no registry, so the pool must have it before
    // the first officer is created.
    pool.SetComponentRegistry(registry);
    // A fixed seed makes draws from the global generator repeat from run to run.
    Engine::Random::Global().Seed(7);
    // OnPunched is static and outlives a fixture. It is emptied here and again in the destructor,
    // so no test hears the subscriber of another.
    Police::OnPunched.Clear();

    // The robber as the officer sees him: a kinematic body tagged "Player".
    robber.SetTag("Player");
    robber.SetLayer(Engine::Layers::kPlayer);
    robber.AddComponent<Engine::Rigidbody>().SetKinematic(true);
    auto& capsule = robber.AddComponent<Engine::CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.8f);
    // Half the height, 1.8 / 2 = 0.9, puts the bottom of the capsule at the node's origin. That is
    // why PlaceRobber can take the position of the feet.
    capsule.SetCenter({0.0f, 0.9f, 0.0f});
    // Parked far above the window at y = 7.6, so an officer stays passive until a test brings the
    // robber down.
    PlaceRobber({0.0f, 40.0f, -0.8f});
    prefab = database.Load<Engine::Assets::Prefab>("prefabs/police/police");
  }
  ~PoliceTest() override { Police::OnPunched.Clear(); }

  // Popped, reset, turned and placed, in the obstacle controller's order.
  Police& Spawn(int direction, const glm::vec3& at = kWindow) {
    Police* police = pool.PopOrCreate<Police>(*prefab, at, glm::quat(1, 0, 0, 0), &container);
    EXPECT_TRUE(police);
    // A popped officer may still carry the state of his last use. A new one takes the same path,
    // so both start alike.
    police->Reset();
    police->direction = direction;
    police->SetPosition(at);
    return *police;
  }

  void PlaceRobber(const glm::vec3& feet) { robber.SetPosition(feet); }
  // The robber's feet a little above the window, inside the come volume.
  void RobberAtComeVolume(const glm::vec3& window = kWindow) {
    // For kWindow this gives {1.0, 8.8, -0.8}. The capsule then reaches from y = 8.8 to 10.6,
    // across the centre of the come volume at 7.6 + 1.4 = 9.0.
    PlaceRobber({window.x - 1.0f, window.y + 1.2f, -0.8f});
  }
  // Wakes the officer the way a descent does, in the fixed step of a frame (so the lean-out
  // state is current when his come wait looks at it), and takes the robber away again.
  void Wake(Police& police) {
    // Uses the officer's own position, so it also works for one who was not spawned at kWindow.
    RobberAtComeVolume(police.Position());
    // ASSERT_TRUE returns from Wake alone; the calling test carries on after a failed wake.
    ASSERT_TRUE(RunUntil([&] { return police.IsActive(); }, 0.2f));
    PlaceRobber({0.0f, 40.0f, -0.8f});
  }
  // Rounds to the nearest frame, where RunUntil truncates: 0.3 s is 18 frames even if the division
  // comes out slightly below 18.
  void Run(float seconds) { loop.Run(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
  // Asks before each step and once more after the last. A condition that already holds costs no
  // frame, and the scene is left at the first frame where it holds. The limit is a number of whole
  // frames, so the last fraction of a frame in the given time is dropped.
  template <typename F>
  bool RunUntil(F&& done, float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      loop.Step(kFrame);
    }
    return done();
  }

  // The animator sits below "Body", the part a kick sends flying, and not on the officer's own
  // node. The path must exist in the template, since neither lookup is checked.
  static Engine::Animator& AnimatorOf(Police& police) {
    return *police.GetNode().FindChild("Body/Model")->Get<Engine::Animator>();
  }
  static bool InState(Police& police, const char* state) {
    return AnimatorOf(police).GetCurrentStateInfo(0).IsName(state);
  }
  // Counts each look's own flag, so the result does not depend on whether the officer's node
  // itself is active.
  static int ActiveLooks(const Police& police) {
    int count = 0;
    for (const Engine::Node* look : police.Appearances()) count += look->ActiveSelf() ? 1 : 0;
    return count;
  }
  // The waiting state as a whole: come volume on, lights off, body held kinematic. Tests use it
  // after placing, after Reset and after a return from the pool, so a change to what passive means
  // belongs here.
  static void ExpectPassive(Police& police) {
    EXPECT_FALSE(police.IsActive());
    EXPECT_TRUE(police.ComeTrigger()->ActiveSelf());
    EXPECT_FALSE(police.RightFlashlight()->ActiveSelf());
    EXPECT_FALSE(police.LeftFlashlight()->ActiveSelf());
    EXPECT_FALSE(police.Projector()->ActiveSelf());
    EXPECT_TRUE(police.Body()->IsKinematic());
  }

  Engine::Assets::ComponentRegistry registry;
  // Reads the assets from the source tree, so these tests follow changes to the real template.
  Engine::Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  // The scene owns the pool and the two nodes below. These are plain references and stay valid as
  // long as the scene does.
  Pool::PoolManager& pool = scene.CreateNode("Pool").AddComponent<Pool::PoolManager>();
  Engine::Node& container = scene.CreateNode("Additions");
  Engine::Node& robber = scene.CreateNode("Robber");
  std::shared_ptr<const Engine::Assets::Prefab> prefab;
};

TEST_F(PoliceTest, PlacedOfficerWaitsPassiveWithOneLookAndTheComeVolumeAcrossTheFacade) {
  Police& police = Spawn(+1);
  // One step gives the animator its first evaluation; the check for "Idle" below needs it.
  loop.Step(kFrame);
  ExpectPassive(police);
  EXPECT_EQ(police.direction, 1);
  EXPECT_EQ(ActiveLooks(police), 1);
  // The officer stands at x = 2 but his volume is at x = 0: it is centred on the facade, not on
  // his window.
  EXPECT_FLOAT_EQ(police.ComeTrigger()->Position().x, 0.0f);
  EXPECT_NEAR(police.ComeTrigger()->Position().y, kWindow.y + 1.4f, 1e-4f);
  EXPECT_TRUE(InState(police, "Idle"));
  ASSERT_NE(police.DialoguePoint(), nullptr);
  EXPECT_GT(police.DialoguePoint()->Position().y, kWindow.y);
}

// Each side leans towards the middle of the facade and throws its spot there.
struct SideCase {
  // +1 stands for a window at positive x, -1 for one at negative x; the test multiplies it by 2 to
  // place the window.
  int direction;
  const char* leanState;
  // Whether the right flashlight is the lit one. The left one must show the opposite.
  bool rightFlashlight;
  // Turns the spot's local x into a positive distance that can be held against LightRange. With +1
  // the spot lies at negative x, so a local x of -1.5, say, times -1 gives 1.5.
  float spotSign;
};

TEST_F(PoliceTest, RobberEnteringTheComeVolumeWakesTheOfficerTowardsTheMiddle) {
  const SideCase cases[] = {{+1, "LeanLeft", true, -1.0f}, {-1, "LeanRight", false, +1.0f}};
  // Raised by 9 before each use, so the officers stand at y = 10.6 and y = 19.6.
  float floorY = 1.6f;
  for (const SideCase& side : cases) {
    SCOPED_TRACE(side.direction);
    // The come volume spans the facade: one officer a floor, far apart.
    const glm::vec3 window{2.0f * static_cast<float>(side.direction), floorY += 9.0f, -0.05f};
    Police& police = Spawn(side.direction, window);
    loop.Step(kFrame);
    RobberAtComeVolume(window);
    ASSERT_TRUE(RunUntil([&] { return police.IsActive(); }, 0.2f));

    EXPECT_FALSE(police.ComeTrigger()->ActiveSelf());
    // The flashlight comes on at the wake itself, while the spot on the facade stays dark until
    // later.
    EXPECT_EQ(police.RightFlashlight()->ActiveSelf(), side.rightFlashlight);
    EXPECT_EQ(police.LeftFlashlight()->ActiveSelf(), !side.rightFlashlight);
    // The spot is already placed while still dark, so its position can be checked before it
    // lights.
    const float spotX = police.Projector()->LocalPosition().x * side.spotSign;
    EXPECT_GE(spotX, police.LightRange().min);
    EXPECT_LE(spotX, police.LightRange().max);
    EXPECT_FALSE(police.Projector()->ActiveSelf()) << "the spot waits for the lean-out";

    loop.Step(kFrame);
    EXPECT_TRUE(InState(police, side.leanState));
    // The length is read from the animator, so the timing follows the template. At 0.8 of it the
    // spot must still be dark, and it must come on before one further full length has passed.
    const float lean = AnimatorOf(police).GetCurrentStateInfo(0).length;
    ASSERT_GT(lean, 0.0f);
    Run(lean * 0.8f);
    EXPECT_FALSE(police.Projector()->ActiveSelf());
    EXPECT_TRUE(RunUntil([&] { return police.Projector()->ActiveSelf(); }, lean));
    EXPECT_TRUE(police.IsActive());
    // The robber leaves before the next officer is placed, so the second wake comes from a new
    // entry.
    PlaceRobber({0.0f, 40.0f, -0.8f});
    loop.Step(kFrame);
  }
}

// Calls OnTriggerEnter by hand, so the choice is tested without the physics world. Each of the
// first two colliders lacks one of the two conditions, the tag or the body; the robber's capsule
// has both.
TEST_F(PoliceTest, OnlyABodyTaggedPlayerWakesTheOfficer) {
  Police& police = Spawn(+1);
  // A limb of the robber's ragdoll: a body, but not the tagged one.
  Engine::Node& limb = scene.CreateNode("Limb");
  limb.AddComponent<Engine::Rigidbody>().SetKinematic(true);
  auto& limbCollider = limb.AddComponent<Engine::SphereCollider>();
  // A tagged node without any body.
  Engine::Node& loose = scene.CreateNode("Loose");
  loose.SetTag("Player");
  auto& looseCollider = loose.AddComponent<Engine::SphereCollider>();
  loop.Step(kFrame);

  police.OnTriggerEnter(limbCollider);
  police.OnTriggerEnter(looseCollider);
  ExpectPassive(police);
  // The officer is active as soon as the call returns, with no step in between.
  police.OnTriggerEnter(*robber.Get<Engine::CapsuleCollider>());
  EXPECT_TRUE(police.IsActive());
}

TEST_F(PoliceTest, FurtherContactsOfAnActiveOfficerFreezeHim) {
  Police& police = Spawn(-1);
  loop.Step(kFrame);
  auto& body = *robber.Get<Engine::CapsuleCollider>();
  Wake(police);
  ASSERT_TRUE(InState(police, "LeanRight"));
  // The spot gets its place when he wakes. Keeping the value shows whether a second contact places
  // it anew.
  const float spotX = police.Projector()->LocalPosition().x;

  police.OnTriggerEnter(body);
  EXPECT_TRUE(police.IsActive());
  EXPECT_FLOAT_EQ(police.Projector()->LocalPosition().x, spotX) << "not woken a second time";
  // The contact asks for Freeze; the animator takes it up in the next step.
  loop.Step(kFrame);
  EXPECT_TRUE(InState(police, "Freeze"));
  // Touched again while frozen: he stays frozen and no Freeze is left pending for later.
  police.OnTriggerEnter(body);
  loop.Step(kFrame);
  EXPECT_TRUE(InState(police, "Freeze"));
  EXPECT_FALSE(AnimatorOf(police).IsTriggerSet(Gameplay::Obstacles::PoliceAnimationHash::Freeze));
  // The pending spot still comes on.
  EXPECT_TRUE(RunUntil([&] { return police.Projector()->ActiveSelf(); }, 1.0f));
}

TEST_F(PoliceTest, KickKnocksHimBackIntoTheRoomWhereHeStaysInSightAndAnnouncesItOnce) {
  Police& police = Spawn(+1);
  loop.Step(kFrame);
  Wake(police);
  ASSERT_TRUE(RunUntil([&] { return police.Projector()->ActiveSelf(); }, 1.0f));

  static std::vector<glm::vec3> punches;
  punches.clear();
  Police::OnPunched.Subscribe(+[](glm::vec3 at) { punches.push_back(at); });
  Engine::Node& inner = police.Body()->GetNode();
  const glm::vec3 rest = inner.LocalPosition();
  police.PushBack({0.0f, 0.0f, 1.0f});

  ASSERT_EQ(punches.size(), 1u);
  EXPECT_NEAR(punches[0].x, kWindow.x, 1e-4f);
  EXPECT_NEAR(punches[0].y, kWindow.y, 1e-4f);
  EXPECT_FALSE(police.IsActive());
  EXPECT_FALSE(police.RightFlashlight()->ActiveSelf());
  EXPECT_FALSE(police.Projector()->ActiveSelf());
  EXPECT_FALSE(police.ComeTrigger()->ActiveSelf());

  // Half-way through the reel he is already most of the way back, turned part of the way round.
  Run(police.KnockBackDuration() * 0.5f);
  EXPECT_GT(inner.LocalPosition().z - rest.z, police.KnockBackDistance() * 0.6f);
  EXPECT_LT(inner.LocalPosition().z - rest.z, police.KnockBackDistance());
  EXPECT_GT(std::fabs(glm::angle(inner.LocalRotation())), 0.5f) << "spinning";
  // Then he stays where the kick left him, upright, facing the street again (one whole turn),
  // not flying off out of sight.
  Run(1.5f);
  EXPECT_NEAR(inner.LocalPosition().z - rest.z, police.KnockBackDistance(), 1e-4f);
  EXPECT_NEAR(inner.LocalPosition().y, rest.y, 1e-4f);
  EXPECT_NEAR(inner.LocalPosition().x, rest.x, 1e-4f);
  EXPECT_LT(glm::length(glm::vec3(glm::eulerAngles(inner.LocalRotation()))), 1e-3f);
  EXPECT_TRUE(police.Body()->IsKinematic());

  // Kicking him again, or kicking a passive officer, is no kick at all.
  police.PushBack({0.0f, 0.0f, 1.0f});
  Police& passive = Spawn(-1, {-2.0f, 7.6f, -0.05f});
  passive.PushBack({0.0f, 0.0f, 1.0f});
  EXPECT_EQ(punches.size(), 1u);
  EXPECT_TRUE(passive.Body()->IsKinematic());
  Run(0.1f);
  EXPECT_NEAR(passive.Body()->GetNode().LocalPosition().z, 0.5f, 1e-4f);
}

TEST_F(PoliceTest, KickDuringTheLeanOutStillLightsTheSpotWhereItWasThrown) {
  Police& police = Spawn(+1);
  loop.Step(kFrame);
  Wake(police);
  const glm::vec3 spotAt = police.Projector()->Position();
  police.PushBack({0.0f, 0.0f, 1.0f});
  EXPECT_FALSE(police.RightFlashlight()->ActiveSelf());
  EXPECT_FALSE(police.Projector()->ActiveSelf());
  ASSERT_TRUE(RunUntil([&] { return police.Projector()->ActiveSelf(); }, 1.0f));
  // The spot is on the officer's own body, not on the flying one: it stays on the facade.
  EXPECT_FALSE(police.Projector()->IsChildOf(police.Body()->GetNode()));
  EXPECT_LT(glm::distance(police.Projector()->Position(), spotAt), 1e-5f);
  EXPECT_NEAR(police.Body()->GetNode().LocalPosition().z, 0.5f + police.KnockBackDistance(), 1e-4f);
}

TEST_F(PoliceTest, ResetAfterAKickPutsTheOfficerBackAtHisWindowWithTheSameLook) {
  Police& police = Spawn(+1);
  loop.Step(kFrame);
  Engine::Node& inner = police.Body()->GetNode();
  const glm::vec3 restLocal = inner.LocalPosition();
  std::vector<bool> looks;
  for (const Engine::Node* look : police.Appearances()) looks.push_back(look->ActiveSelf());

  Wake(police);
  police.PushBack({0.0f, 0.0f, 1.0f});
  Run(0.3f);
  ASSERT_GT(glm::length(inner.LocalPosition() - restLocal), police.KnockBackDistance() * 0.5f);

  police.Reset();
  ExpectPassive(police);
  EXPECT_LT(glm::length(inner.LocalPosition() - restLocal), 1e-5f);
  EXPECT_LT(glm::length(glm::vec3(glm::eulerAngles(inner.LocalRotation()))), 1e-4f);
  for (std::size_t i = 0; i < looks.size(); ++i) EXPECT_EQ(police.Appearances()[i]->ActiveSelf(), looks[i]);
  Run(0.3f);
  EXPECT_TRUE(InState(police, "Idle"));
  EXPECT_LT(glm::length(inner.LocalPosition() - restLocal), 1e-5f) << "kinematic again: stays put";

  // And he can be woken again as on the first descent.
  RobberAtComeVolume();
  EXPECT_TRUE(RunUntil([&] { return police.IsActive(); }, 0.2f));
}

TEST_F(PoliceTest, ResetDuringTheLeanOutCancelsTheSpot) {
  Police& police = Spawn(-1);
  loop.Step(kFrame);
  Wake(police);
  police.Reset();
  // The pending wait is gone at once, not merely ignored when it ends.
  EXPECT_FALSE(police.IsComing());
  // Longer than the 1 s in which other tests see the spot light up, so a wait that survived Reset
  // would show here.
  Run(1.5f);
  ExpectPassive(police);
}

TEST_F(PoliceTest, OfficerBackInThePoolNeverLightsHisSpotAndComesBackWithANewDraw) {
  Police& police = Spawn(+1);
  loop.Step(kFrame);
  Wake(police);
  police.Push();
  EXPECT_FALSE(police.GetNode().ActiveSelf());
  // The scene keeps running while he is in the pool, which gives a wait that was not stopped time
  // to light the spot.
  Run(1.5f);
  EXPECT_FALSE(police.Projector()->ActiveSelf());

  // Handed out again at another window: the same object, reset, one look, volume centred.
  Police& again = Spawn(-1, {-2.0f, 4.6f, -0.05f});
  // The same address and a count of one show that he was reused and not built a second time.
  EXPECT_EQ(&again, &police);
  EXPECT_EQ(pool.CreatedCount(), 1u);
  loop.Step(kFrame);
  ExpectPassive(again);
  EXPECT_EQ(ActiveLooks(again), 1);
  // He now stands at x = -2 and the volume is again at x = 0, so it does not keep the offset of
  // the earlier window.
  EXPECT_FLOAT_EQ(again.ComeTrigger()->Position().x, 0.0f);
  EXPECT_NEAR(again.ComeTrigger()->Position().y, 4.6f + 1.4f, 1e-4f);
}

TEST_F(PoliceTest, BothLooksAreDrawn) {
  int shown[2] = {0, 0};
  Police& police = Spawn(+1);
  for (int round = 0; round < 40; ++round) {
    // Switching the node off and on draws a new look. No frame is stepped, so the draw happens
    // during activation.
    police.GetNode().SetActive(false);
    police.GetNode().SetActive(true);
    ASSERT_EQ(ActiveLooks(police), 1);
    // Exactly one look is on in each round, so the two counts add up to 40.
    for (int i = 0; i < 2; ++i) shown[i] += police.Appearances()[i]->ActiveSelf() ? 1 : 0;
  }
  EXPECT_GT(shown[0], 0);
  EXPECT_GT(shown[1], 0);
}

// What the robber's move and boost states rely on: the volumes they meet carry their tags and
// lead up to the officer they belong to.
struct RobberContacts : Engine::Component {
  // Plain pointers in the order of entry. They own nothing and are read while the officer's nodes
  // still exist.
  std::vector<Engine::Collider*> entered;
  void OnTriggerEnter(Engine::Collider& other) override { entered.push_back(&other); }
  // Gives the first collider entered with this tag, or null if there was none. The tag is compared
  // when asked, not at the contact.
  Engine::Collider* Tagged(std::string_view tag) const {
    for (Engine::Collider* collider : entered)
      if (collider->GetNode().CompareTag(tag)) return collider;
    return nullptr;
  }
};

TEST_F(PoliceTest, TheRobberMeetsTheKickVolumeAndTheLitSpotOfTheOfficerHeWoke) {
  auto& contacts = robber.AddComponent<RobberContacts>();
  Police& police = Spawn(+1);
  loop.Step(kFrame);
  RobberAtComeVolume();
  // Unlike in Wake, the robber stays at the come volume during the lean-out, so whatever would
  // catch him there is recorded.
  ASSERT_TRUE(RunUntil([&] { return police.Projector()->ActiveSelf(); }, 1.5f));
  EXPECT_EQ(contacts.Tagged("Obstacle"), nullptr) << "nothing catches at the come volume";

  // Over the leaning officer's shoulders: the kick volume.
  Engine::Node* kick = police.GetNode().FindChild("Body/Model/Hips/KickVolume");
  ASSERT_NE(kick, nullptr);
  // The volume hangs on the animated hips, so its position is read now, after the lean-out. With
  // his feet 0.2 below it, the volume's centre lies at shin height inside the capsule.
  PlaceRobber(kick->Position() + glm::vec3(0.0f, -0.2f, 0.0f));
  Run(0.1f);
  Engine::Collider* booster = contacts.Tagged("Booster");
  ASSERT_NE(booster, nullptr);
  EXPECT_TRUE(booster->IsTrigger());
  // The robber gets nothing but a collider, so the way up through the parents must end at this
  // officer.
  EXPECT_EQ(booster->GetNode().GetInParent<Police>(), &police);

  // In front of the spot on the facade: a catch volume.
  PlaceRobber(police.Projector()->Position() + glm::vec3(0.0f, -0.9f, -0.8f));
  Run(0.1f);
  Engine::Collider* obstacle = contacts.Tagged("Obstacle");
  ASSERT_NE(obstacle, nullptr);
  EXPECT_TRUE(obstacle->IsTrigger());
  EXPECT_EQ(obstacle->GetNode().GetInParent<Police>(), &police);
  EXPECT_TRUE(police.IsActive()) << "touching him is the robber's business";
}

TEST_F(PoliceTest, TheRobberTouchingTheLitSpotFreezesTheOfficer) {
  Police& police = Spawn(-1);
  loop.Step(kFrame);
  RobberAtComeVolume();
  ASSERT_TRUE(RunUntil([&] { return police.Projector()->ActiveSelf(); }, 1.5f));
  ASSERT_TRUE(InState(police, "ShineRight"));
  // Takes him out of reach for a few frames, so that coming back is a new entry and raises
  // OnTriggerEnter.
  PlaceRobber({0.0f, 40.0f, -0.8f});
  Run(0.1f);

  // Into the catch volume through the physics world, as a descent does.
  PlaceRobber(police.Projector()->Position() + glm::vec3(0.0f, -0.9f, -0.8f));
  EXPECT_TRUE(RunUntil([&] { return InState(police, "Freeze"); }, 0.2f));
  EXPECT_TRUE(police.IsActive());
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, which brings its own allocator.
TEST_F(PoliceTest, ShiningOfficerAllocatesNothingPerFrame) {
  Police& police = Spawn(+1);
  loop.Step(kFrame);
  RobberAtComeVolume();
  ASSERT_TRUE(RunUntil([&] { return police.Projector()->ActiveSelf(); }, 1.5f));
  // Half a second to settle, so allocations made once on lighting up are not counted against the
  // steady state.
  Run(0.5f);
  ::Test::AllocationCounter counter;
  Run(0.5f);
  EXPECT_EQ(counter.Count(), 0u);
}
#endif

}  // namespace
