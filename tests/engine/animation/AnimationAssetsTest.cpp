/*
 * Loads animator controllers from JSON through an asset database and checks both what comes out
 * and what is refused. The fixture connects three parts: a behaviour registry, a component
 * registry, and a database that uses both to turn JSON into controllers, clips and prefabs. The
 * successful tests go on to run the loaded controller on a node, so authored speeds, events and
 * behaviour fields are judged by their effect. The failing test sends a table of small broken
 * documents through ErrorOf and checks where each message points and what it says.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AnimatorTestSupport.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"

using namespace Engine;
using namespace AnimationTest;
using nlohmann::json;

namespace {

// A state behaviour with authored fields.
struct Counter : StateMachineBehaviour {
  // These initial values double as the authoring defaults: a field left out of the JSON keeps the
  // value given here, which the second Counter in the prefab test relies on when it expects an
  // amount of 1.
  int amount = 1;
  std::string label;
  // Not read from JSON. It grows by the amount on every entry, so after one entry it equals the
  // amount and a repeated entry would show as a multiple of it.
  int total = 0;
  // Not an override: the base class is not asked for it, and Marker goes without. The keys read
  // here are the ones a document may author beside "type", and a value of the wrong type fails
  // with the path of that key, as the "behaviour field" case below expects.
  void ReadFields(Assets::FieldReader& fields) {
    fields.Read("amount", amount);
    fields.Read("label", label);
  }
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { total += amount; }
};
// A behaviour with no authored fields, so registration and loading are also covered for a type
// that has no ReadFields.
struct Marker : StateMachineBehaviour {};

struct AnimationAssets : AnimatorFixture {
  // Declared before the database, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse, so the registry outlives its user.
  Assets::ComponentRegistry components;
  BehaviourRegistry behaviours;
  Assets::AssetDatabase database{std::string(RAPPEL_SOURCE_DIR) + "/assets", &components};

  AnimationAssets() {
    behaviours.Register<Counter>("Counter");
    behaviours.Register<Marker>("Marker");
    // Besides the asset types this makes "Animator" known to the component registry, which starts
    // empty; the prefab test could not attach one otherwise.
    RegisterAnimationAssets(database, components, behaviours);
  }
  // Loads the document as a controller and returns the text of the error. A new database and
  // component registry serve each call, so no case can meet an asset stored by an earlier one or
  // by the fixture. The behaviours are the fixture's, which is why the unknown type message lists
  // Counter and Marker. Only AssetError is caught; another exception type would end the test.
  std::string ErrorOf(const json& document) {
    Assets::ComponentRegistry localComponents;
    Assets::AssetDatabase db(std::string(RAPPEL_SOURCE_DIR) + "/assets", &localComponents);
    RegisterAnimationAssets(db, localComponents, behaviours);
    db.SetJson("animators/bad", document);
    try {
      db.Load<AnimatorController>("animators/bad");
    } catch (const Assets::AssetError& error) {
      return error.what();
    }
    // Matches no expected prefix, so a broken document that loads without complaint fails its case
    // and prints this text.
    return "(no error)";
  }
};

}  // namespace

TEST_F(AnimationAssets, TheShowcaseControllerLoadsAndPosesItsModel) {
  auto controller = database.Load<AnimatorController>("animators/showcase");
  ASSERT_EQ(controller->layers.size(), 1u);
  EXPECT_EQ(controller->layers[0].name, "Base Layer");
  // States are looked up by the hash of the layer name, a dot and the state name. The result is
  // the index within the layer, so Spin is the second state.
  EXPECT_EQ(controller->FindState(0, StringToHash("Base Layer.Spin")), 1);
  // Compares pointers, not contents: loading the clip by path must give the same shared object the
  // controller already holds.
  EXPECT_EQ(controller->layers[0].states[0].clip,
            database.Load<AnimationClip>("animators/clips/showcase_bob"));

  // The child is created before the Animator, so it is there for the clip to pose.
  Node& model = scene.CreateNode("Model", &node);
  Animator& animator = node.AddComponent<Animator>(controller);
  Step(0.5f);
  EXPECT_GT(model.LocalPosition().y, 0.05f);
  animator.SetTrigger("Spin");
  Step(0.1f, 4);
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Spin"));
  EXPECT_NE(model.LocalScale(), glm::vec3(1.0f));
  // No trigger is set again: during these 1.2 seconds the controller has to leave Spin for Bob by
  // itself.
  Step(0.1f, 12);
  EXPECT_TRUE(animator.GetCurrentStateInfo().IsName("Bob"));
}

TEST_F(AnimationAssets, PrefabsAttachAnimatorsAndBehavioursGetTheirAuthoredFields) {
  // State B is the entry although A is declared first, which shows that "entry" overrides the
  // order. Its first Counter authors both fields and its second none. The any-state transition
  // asks for a Speed above 10 while the default is 2.5, so it stays idle and B is entered just
  // once.
  database.SetJson("animators/counting", json::parse(R"({
    "parameters": [{ "name": "Go", "type": "trigger" }, { "name": "Speed", "type": "float", "default": 2.5 }],
    "layers": [{
      "entry": "B",
      "states": [
        { "name": "A", "behaviours": [{ "type": "Marker" }] },
        { "name": "B", "speed": 2,
          "clip": { "length": 1, "loop": true, "events": [{ "time": 0.5, "function": "Half", "string": "x" }] },
          "behaviours": [{ "type": "Counter", "amount": 5, "label": "b" }, { "type": "Counter" }],
          "transitions": [{ "to": "A", "conditions": [{ "parameter": "Go" }] }] }
      ],
      "anyState": [{ "to": "B", "conditions": [{ "parameter": "Speed", "mode": "greater", "threshold": 10 }],
                     "canTransitionToSelf": false }]
    }]
  })"));
  database.SetJson("prefabs/counter", json::parse(R"({
    "name": "Counted",
    "components": [{ "type": "Animator", "controller": "animators/counting", "speed": 0.5, "updateMode": "unscaledTime" }]
  })"));
  auto prefab = database.Load<Assets::Prefab>("prefabs/counter");
  // Two instances of one prefab share the controller asset, which makes it possible to check below
  // that their behaviours are separate objects.
  Node& first = prefab->Instantiate(scene, components);
  Node& second = prefab->Instantiate(scene, components);
  Animator* animator = first.Get<Animator>();
  ASSERT_TRUE(animator);
  EXPECT_EQ(animator->speed, 0.5f);
  EXPECT_EQ(animator->updateMode, Animator::UpdateMode::UnscaledTime);
  EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("B"));
  // The clip's length of 1 divided by the state speed of 2. The animator's own speed of 0.5 is not
  // part of this figure, or it would be 1.
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().length, 0.5f);
  EXPECT_EQ(animator->GetFloat("Speed"), 2.5f);

  const std::vector<Counter*> counters = animator->GetBehaviours<Counter>();
  ASSERT_EQ(counters.size(), 2u);
  EXPECT_EQ(counters[0]->amount, 5);
  EXPECT_EQ(counters[0]->label, "b");
  EXPECT_EQ(counters[1]->amount, 1);
  // Asking for the base type returns the behaviours of both states: the Marker on A and the two
  // Counters on B, though A has not been entered.
  EXPECT_EQ(animator->GetBehaviours<StateMachineBehaviour>().size(), 3u);
  EXPECT_NE(counters[0], second.Get<Animator>()->GetBehaviour<Counter>());  // each animator its own

  LogCapture log;  // the second instance has no handler for "Half"
  std::string half;
  animator->AddEventHandler("Half", [&](const AnimationEvent& event) { half = event.stringParameter; });
  system.Evaluate(0.0f, 0.3f);  // unscaled time, half speed, state speed 2: 0.3 of the clip
  EXPECT_EQ(counters[0]->total, 5);
  // The second step takes the clip from 0.3 to 0.6, past the event at 0.5. The scaled delta is 0
  // in both calls, so an animator on scaled time would not have moved.
  system.Evaluate(0.0f, 0.3f);
  EXPECT_EQ(half, "x");
}

TEST_F(AnimationAssets, AuthoringErrorsNameTheFileAndTheJsonPath) {
  const json parameters =
      json::parse(R"([{ "name": "Go", "type": "trigger" }, { "name": "Fast", "type": "bool" }])");
  // Puts the state under test at index 0 and a plain state "B" at index 1. B gives transitions a
  // valid target, so only the intended mistake is left, and it makes a tested state also named "B"
  // a duplicate, reported at /states/1/name.
  auto oneState = [&](const char* state) {
    json document;
    document["parameters"] = parameters;
    document["states"] = json::array({json::parse(state), json::parse(R"({ "name": "B" })")});
    return document;
  };
  struct Case {
    const char* name;
    json document;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"unknown state", oneState(R"({ "name": "A", "transitions": [{ "to": "Nowhere", "exitTime": 1 }] })"),
       "/states/0/transitions/0/to", "unknown state \"Nowhere\""},
      {"unknown parameter",
       oneState(R"({ "name": "A", "transitions": [{ "to": "B", "conditions": [{ "parameter": "Jmp" }] }] })"),
       "/states/0/transitions/0/conditions/0/parameter", "unknown parameter \"Jmp\" (declared: Go, Fast)"},
      {"mode of another type",
       oneState(
           R"({ "name": "A", "transitions": [{ "to": "B", "conditions": [{ "parameter": "Fast", "mode": "greater" }] }] })"),
       "/states/0/transitions/0/conditions/0/mode", "does not apply to bool parameter \"Fast\""},
      {"wrong value type", oneState(R"({ "name": "A", "speed": "fast" })"), "/states/0/speed",
       "expected a number"},
      {"unknown behaviour type", oneState(R"({ "name": "A", "behaviours": [{ "type": "Countr" }] })"),
       "/states/0/behaviours/0/type",
       "unknown state behaviour type \"Countr\" (registered: Counter, Marker)"},
      {"behaviour field",
       oneState(R"({ "name": "A", "behaviours": [{ "type": "Counter", "amount": "lots" }] })"),
       "/states/0/behaviours/0/amount", "expected"},
      {"typo in a transition",
       oneState(R"({ "name": "A", "transitions": [{ "to": "B", "exitTime": 1, "druation": 1 }] })"),
       "/states/0/transitions/0", "druation"},
      {"no condition and no exit time", oneState(R"({ "name": "A", "transitions": [{ "to": "B" }] })"),
       "/states/0/transitions/0/conditions", "needs at least one condition"},
      {"self flag on a state transition",
       oneState(
           R"({ "name": "A", "transitions": [{ "to": "B", "exitTime": 1, "canTransitionToSelf": false }] })"),
       "/states/0/transitions/0", "canTransitionToSelf"},
      {"key out of order", oneState(R"({ "name": "A", "clip": { "length": 1, "curves": [{ "property": "alpha",
                    "keys": [{ "time": 0.5, "value": 1 }, { "time": 0.2, "value": 0 }] }] } })"),
       "/states/0/clip/curves/0/keys/1/time", "keys must be in time order"},
      {"key outside the clip",
       oneState(
           R"({ "name": "A", "clip": { "length": 1, "curves": [{ "property": "alpha", "keys": [{ "time": 2, "value": 1 }] }] } })"),
       "/states/0/clip/curves/0/keys/0/time", "outside the clip"},
      {"unknown curve property",
       oneState(
           R"({ "name": "A", "clip": { "length": 1, "curves": [{ "property": "colour", "keys": [{ "time": 0, "value": 1 }] }] } })"),
       "/states/0/clip/curves/0/property", "unknown curve property \"colour\""},
      {"vector key given a number",
       oneState(
           R"({ "name": "A", "clip": { "length": 1, "curves": [{ "property": "localScale", "keys": [{ "time": 0, "value": 1 }] }] } })"),
       "/states/0/clip/curves/0/keys/0/value", "expected"},
      {"event time",
       oneState(R"({ "name": "A", "clip": { "length": 1, "events": [{ "time": 1.5, "function": "F" }] } })"),
       "/states/0/clip/events/0/time", "normalized"},
      {"missing clip asset", oneState(R"({ "name": "A", "clip": "animators/clips/none" })"), "/states/0/clip",
       "no asset \"animators/clips/none\""},
      {"duplicate state", oneState(R"({ "name": "B" })"), "/states/1/name", "declared twice"},
      {"trigger default",
       json::parse(
           R"({ "parameters": [{ "name": "T", "type": "trigger", "default": true }], "states": [{ "name": "A" }] })"),
       "/parameters/0/default", "a trigger has no default"},
      {"unknown parameter type",
       json::parse(R"({ "parameters": [{ "name": "T", "type": "vector" }], "states": [{ "name": "A" }] })"),
       "/parameters/0/type", "vector"},
      {"float condition without mode",
       json::parse(R"({ "parameters": [{ "name": "F", "type": "float" }], "states": [{ "name": "A",
                       "transitions": [{ "to": "A", "conditions": [{ "parameter": "F" }] }] }] })"),
       "/states/0/transitions/0/conditions/0", "needs a \"mode\""},
      {"unknown entry", json::parse(R"({ "layers": [{ "entry": "Z", "states": [{ "name": "A" }] }] })"),
       "/layers/0/entry", "entry state \"Z\""},
      {"no states at all", json::parse(R"({ "parameters": [] })"), "", "missing required field \"layers\""},
      {"both forms", json::parse(R"({ "layers": [], "states": [] })"), "", "not both"},
  };
  for (const Case& c : cases) {
    const std::string message = ErrorOf(c.document);
    // The message must start with the file and then the JSON path, for example
    // "animators/bad.json: /states/0/speed". rfind with position 0 can match only at the start, so
    // it acts as a starts-with check.
    const std::string prefix = std::string("animators/bad.json: ") + c.path;
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << c.name << ": " << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
  }
}
