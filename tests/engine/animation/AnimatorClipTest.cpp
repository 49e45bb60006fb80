/*
 * Plays hand-built clips on an animator and checks the two things a clip produces: events and
 * poses. The event tests step time in known amounts and compare what the handlers recorded with
 * the event times that were passed, across loops, transitions, jumps and removed handlers. The
 * pose tests put curves on child nodes and read the nodes back after a step. Most controllers here
 * have a single state, so the clip's time is simply the sum of the steps.
 */
#include <gtest/gtest.h>

#include "AnimatorTestSupport.h"
#include "engine/animation/AnimationPose.h"
#include "engine/core/Log.h"
#include "engine/core/Tintable.h"

using namespace Engine;
using namespace AnimationTest;

namespace {

// Gives Alpha curves something to write to, since a node's alpha is reached through Tintable. The
// handler test also uses it as an ordinary component that owns a handler.
struct Tinted : Component, Tintable {
  glm::vec4 color{1.0f};
  glm::vec4 GetColor() const override { return color; }
  void SetColor(const glm::vec4& c) override { color = c; }
};

// A game component that receives clip events by name, registered in Awake.
struct Kicker : Component {
  // Set by the test after the component is added. Both handlers use it without a check, so it must
  // be set before the first step that passes an event.
  std::vector<std::string>* journal = nullptr;
  void Awake() override {
    // Needs an Animator on the same node already, so the component is added after Make. Passing
    // this as the owner lets OnDestroy remove both handlers in one call.
    Get<Animator>()->AddEventHandler("Kick", this, &Kicker::Kick);
    Get<Animator>()->AddEventHandler("Land", this, &Kicker::Land);
  }
  void OnDestroy() override {
    // The Animator may be gone first when the whole node is destroyed, so it is looked up again
    // and checked.
    if (auto* animator = Get<Animator>()) animator->RemoveEventHandlers(this);
  }
  // The two handlers cover both accepted forms: one without arguments and one that takes the event
  // and its parameters.
  void Kick() { journal->push_back("kick"); }
  void Land(const AnimationEvent& event) {
    journal->push_back("land " + event.stringParameter + " " + std::to_string(event.intParameter));
  }
};

std::shared_ptr<AnimatorController> OneState(std::shared_ptr<AnimationClip> clip) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddState("A", std::move(clip));
  return controller;
}

}  // namespace

using AnimatorClip = AnimatorFixture;

// --- events -------------------------------------------------------------------------------------

TEST_F(AnimatorClip, EventsFireOncePerPassIncludingTheLastFrame) {
  auto clip = Clip(1.0f, false);
  clip->AddEvent(0.0f, "Mark").stringParameter = "start";
  clip->AddEvent(0.5f, "Mark").stringParameter = "middle";
  clip->AddEvent(1.0f, "Mark").stringParameter = "end";
  Animator& animator = Make(OneState(clip));
  animator.AddEventHandler("Mark", [&](const AnimationEvent& e) { journal.push_back(e.stringParameter); });
  // One entry per step of 0.25: the clip stands at 0.25, 0.5, 0.75 and 1.0, then stays at its end.
  // The first step includes time 0, and the event at 1.0 must not repeat in the last two frames.
  const std::vector<std::vector<std::string>> frames = {{"start"}, {"middle"}, {}, {"end"}, {}, {}};
  for (std::size_t frame = 0; frame < frames.size(); ++frame) {
    journal.clear();
    Step(0.25f);
    EXPECT_EQ(journal, frames[frame]) << "frame " << frame;
  }
}

TEST_F(AnimatorClip, LoopingClipsFireTheirEventsOncePerLoop) {
  auto clip = Clip(1.0f, true);
  clip->AddEvent(0.0f, "Start");
  clip->AddEvent(1.0f, "End");
  Animator& animator = Make(OneState(clip));
  int starts = 0, ends = 0;
  animator.AddEventHandler("Start", [&] { ++starts; });
  animator.AddEventHandler("End", [&] { ++ends; });
  Step(0.25f, 12);  // three loops, to exactly 3.0
  EXPECT_EQ(ends, 3);
  EXPECT_EQ(starts, 4);  // at 0, 1, 2 and 3: the 4th loop has begun
  // From 3.0 to 5.5 the clip passes 4 and 5, so both counts rise by two even though it happens
  // within one frame.
  Step(2.5f);            // one big step over two and a half loops
  EXPECT_EQ(ends, 5);
  EXPECT_EQ(starts, 6);
}

TEST_F(AnimatorClip, HandlersRegisteredByComponentsAndUnknownEventsWarnOnce) {
  auto clip = Clip(1.0f, true);
  clip->AddEvent(0.25f, "Kick");
  // The parameters are filled in through the returned reference before the next event is added, so
  // the reference is not used after the clip's list has changed.
  AnimationEvent& land = clip->AddEvent(0.5f, "Land");
  land.stringParameter = "soft";
  land.intParameter = 2;
  clip->AddEvent(0.75f, "Nobody");
  Make(OneState(clip));
  node.AddComponent<Kicker>().journal = &journal;
  LogCapture log;
  // Seven steps reach 2.1, short of the third Kick at 2.25. "Nobody" is passed at 0.75 and 1.75
  // but may warn only once.
  Step(0.3f, 7);  // two loops
  EXPECT_EQ(journal, (std::vector<std::string>{"kick", "land soft 2", "kick", "land soft 2"}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Nobody\" has no handler"));
}

TEST_F(AnimatorClip, HandlersMayRemoveThemselvesAndDeadOwnersAreSkipped) {
  auto clip = Clip(1.0f, true);
  clip->AddEvent(0.5f, "Tick");
  Animator& animator = Make(OneState(clip));
  int once = 0, owned = 0;
  Animator::HandlerId self = 0;
  // The id is known only after AddEventHandler returns, so the lambda captures the variable by
  // reference and reads it when the event fires. Removing itself in the middle of the dispatch
  // must not stop the second handler from running.
  self = animator.AddEventHandler("Tick", [&] {
    ++once;
    animator.RemoveEventHandler(self);
  });
  LogCapture log;  // at the end nobody handles "Tick"
  Node& other = scene.CreateNode("Other");
  Component& owner = other.AddComponent<Tinted>();
  animator.AddEventHandler(
      "Tick", [&] { ++owned; }, &owner);
  Step(0.6f);
  scene.Destroy(other);
  // Completes the destruction before the next step, so the handler's owner is really gone when
  // Tick is passed again at 1.5.
  scene.FlushDestroyed();
  Step(1.0f);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(owned, 1);
}

TEST_F(AnimatorClip, EventsOfBothStatesFireDuringATransitionAndPlaySkipsOverEvents) {
  auto a = Clip(1.0f, true);
  a->AddEvent(0.5f, "A");
  auto b = Clip(1.0f, true);
  b->AddEvent(0.1f, "B");
  b->AddEvent(0.9f, "B.late");
  auto controller = std::make_shared<AnimatorController>();
  controller->AddTrigger("Go");
  controller->AddState("A", a);
  controller->AddState("B", b);
  controller->AddTransition("A", "B").When("Go").Over(1.0f);
  Animator& animator = Make(controller);
  for (const char* name : {"A", "B", "B.late"})
    animator.AddEventHandler(name, [this, name] { journal.push_back(name); });
  Step(0.1f);
  animator.SetTrigger("Go");
  Step(0.1f);
  // The source moves from 0.2 to 0.7 and the destination from its start to 0.5, so each passes one
  // event, and the source's is reported first.
  Step(0.5f);  // source passes 0.5, destination passes 0.1
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B"}));
  journal.clear();
  // The start point of 0.95 lies beyond both of B's events, and the stretch that was jumped over
  // must not be replayed.
  animator.Play("B", 0, 0.95f);  // jumps over 0.9
  Step(0.1f);
  Step(0.1f);
  EXPECT_TRUE(journal.empty());
}

TEST_F(AnimatorClip, ADisabledAnimatorFiresNoEvents) {
  auto clip = Clip(1.0f, true);
  clip->AddEvent(0.5f, "Tick");
  Animator& animator = Make(OneState(clip));
  int ticks = 0;
  animator.AddEventHandler("Tick", [&] { ++ticks; });
  animator.SetEnabled(false);
  // Three seconds in total, in which an enabled animator would have ticked at 0.5, 1.5 and 2.5.
  Step(0.3f, 10);
  EXPECT_EQ(ticks, 0);
}

// --- poses --------------------------------------------------------------------------------------

TEST(AnimationCurve, InterpolatesLinearlyHoldsStepsAndSmoothsThroughTheKeys) {
  AnimationCurve curve;
  // A peak of 2 between two zeros. The rising half separates the interpolation modes, and the peak
  // shows whether a key is met exactly.
  curve.keys = {{0.0f, glm::vec3(0.0f)}, {1.0f, glm::vec3(2.0f)}, {2.0f, glm::vec3(0.0f)}};
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f).x, 1.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f).x, 0.0f);  // held outside the keys
  EXPECT_FLOAT_EQ(curve.Evaluate(5.0f).x, 0.0f);
  curve.interpolation = CurveInterpolation::Step;
  // A stepped curve keeps the previous key's value right up to the next key's time.
  EXPECT_FLOAT_EQ(curve.Evaluate(0.99f).x, 0.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f).x, 2.0f);
  curve.interpolation = CurveInterpolation::Smooth;
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f).x, 2.0f);  // through the key
  EXPECT_NEAR(curve.Evaluate(0.5f).x, 1.0f, 1e-5f);
  // Flat at the first key: a small step moves it much less than linear would.
  EXPECT_LT(curve.Evaluate(0.05f).x, 0.1f * 0.5f);
  // Linear interpolation would give 1.8 here.
  EXPECT_GT(curve.Evaluate(0.9f).x, 1.9f);  // eases into the peak
}

TEST_F(AnimatorClip, CurvesPoseChildNodesByPath) {
  Node& body = scene.CreateNode("Body", &node);
  Node& hat = scene.CreateNode("Hat", &body);
  Tinted& tint = hat.AddComponent<Tinted>();
  // Values other than zero on x and z, so that a curve which overwrote the whole vector would be
  // noticed.
  body.SetLocalPosition({5.0f, 0.0f, 7.0f});
  auto clip = Clip(1.0f, false);
  // The last argument is a mask of driven components, lowest bit first: 0b010 drives y alone.
  // Alpha and Active are single values carried in x, hence 0b001 below.
  clip->AddCurve("Body", CurveProperty::LocalPosition,
                 {{0.0f, glm::vec3(0.0f)}, {1.0f, glm::vec3(0.0f, 2.0f, 0.0f)}}, 0b010);
  clip->AddCurve("Body", CurveProperty::LocalRotation,
                 {{0.0f, glm::vec3(0.0f)}, {1.0f, glm::vec3(0.0f, 90.0f, 0.0f)}});
  clip->AddCurve("Body/Hat", CurveProperty::LocalScale, {{0.0f, glm::vec3(1.0f)}, {1.0f, glm::vec3(3.0f)}});
  clip->AddCurve("Body/Hat", CurveProperty::Alpha, {{0.0f, glm::vec3(1.0f)}, {1.0f, glm::vec3(0.0f)}}, 0b001);
  AnimationCurve& active = clip->AddCurve("Body/Hat", CurveProperty::Active,
                                          {{0.0f, glm::vec3(1.0f)}, {0.75f, glm::vec3(0.0f)}}, 0b001);
  // Stepped, so the node stays on until the key at 0.75: at 0.5 it is still active, at 1.0 it is
  // off.
  active.interpolation = CurveInterpolation::Step;
  Make(OneState(clip));
  Step(0.5f);
  EXPECT_EQ(body.LocalPosition(), glm::vec3(5.0f, 1.0f, 7.0f));  // only y is driven
  EXPECT_NEAR(body.LocalEulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(hat.LocalScale().x, 2.0f, 1e-5f);
  EXPECT_NEAR(tint.color.a, 0.5f, 1e-5f);
  EXPECT_TRUE(hat.ActiveSelf());
  Step(0.5f);
  EXPECT_FALSE(hat.ActiveSelf());
  // The alpha curve still reaches the node in the frame where the Active curve has switched it
  // off.
  EXPECT_NEAR(tint.color.a, 0.0f, 1e-5f);
  Step(1.0f);  // past the end of a clip that does not loop: holds the last frame
  EXPECT_EQ(body.LocalPosition(), glm::vec3(5.0f, 2.0f, 7.0f));
}

TEST_F(AnimatorClip, TransitionsCrossFadeAndUndrivenPropertiesReturnToTheirBoundValues) {
  Node& body = scene.CreateNode("Body", &node);
  // Set before the animator is made, because this is the value the property returns to once no
  // clip drives it.
  body.SetLocalPosition({0.0f, 1.0f, 0.0f});
  auto up = Clip(1.0f, true);
  // A single key holds its value for the whole clip, so the cross-fade is the only thing that
  // changes the height.
  up->AddCurve("Body", CurveProperty::LocalPosition, {{0.0f, glm::vec3(0.0f, 3.0f, 0.0f)}});
  auto controller = std::make_shared<AnimatorController>();
  controller->AddTrigger("Go");
  controller->AddState("A", up);
  controller->AddState("B", Clip(1.0f, true));  // drives nothing
  controller->AddTransition("A", "B").When("Go").Over(0.5f);
  Animator& animator = Make(controller);
  Step(0.1f);
  EXPECT_FLOAT_EQ(body.LocalPosition().y, 3.0f);
  animator.SetTrigger("Go");
  Step(0.1f);   // starts: weight 0
  Step(0.25f);  // halfway between A's 3 and the bound 1
  EXPECT_NEAR(body.LocalPosition().y, 2.0f, 1e-5f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(body.LocalPosition().y, 1.0f);
}

TEST_F(AnimatorClip, MissingPathsAreReportedOnceAndSkipped) {
  auto clip = Clip(1.0f, true);
  clip->AddCurve("Ghost", CurveProperty::LocalScale, {{0.0f, glm::vec3(2.0f)}});
  clip->AddCurve("", CurveProperty::Alpha, {{0.0f, glm::vec3(0.5f)}}, 0b001);  // no Tintable on the node
  LogCapture log;
  Make(OneState(clip));
  Step(0.1f, 5);
  // One warning for the path without a node and one for the node without a Tintable, not one per
  // step.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Ghost\""));
  EXPECT_EQ(node.LocalScale(), glm::vec3(1.0f));
}
