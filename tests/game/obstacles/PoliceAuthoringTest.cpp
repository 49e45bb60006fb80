// The officer's authored fields: what a template may say, what it may not, and the rules
// that follow from its values (the spot's distance, the looks).
#include <gtest/gtest.h>

#include <string>

#include "../foundation/PoolFixture.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetError.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/Rigidbody.h"
#include "game/obstacles/ObstaclesRegistration.h"
#include "game/obstacles/police/Police.h"

namespace {

using Gameplay::Obstacles::Police;

// The function-local static is built on the first call and lives until the program ends, so the
// reference given to the animation registration never dangles. It holds no behaviours, and the
// test controller names none.
const Engine::BehaviourRegistry& NoBehaviours() {
  static const Engine::BehaviourRegistry behaviours;
  return behaviours;
}

// Each test builds its officer from JSON text: Fields makes the Police members, Prefab wraps them
// in a node tree, and Spawn or ErrorOf loads the result. A test varies one field and leaves the
// rest of the template good.
class PoliceAuthoringTest : public PoolTest::PoolFixture {
 protected:
  PoliceAuthoringTest() {
    Engine::RegisterPhysicsComponents(registry);
    Engine::RegisterAnimationAssets(database, registry, NoBehaviours());
    if (!registry.Has("Police")) Game::RegisterObstaclesComponents(registry);
    // A fixed seed makes the random draws repeat from run to run, so a test that waits for every
    // look to turn up gives the same result each time.
    Engine::Random::Global().Seed(11);
    // Left and Right both lead to the single 0.25 s Lean state, so the state name does not tell
    // which way the officer leaned.
    Write("animators/test-police", R"({
      "parameters": [ { "name": "Left", "type": "trigger" }, { "name": "Right", "type": "trigger" },
                      { "name": "Freeze", "type": "trigger" }, { "name": "Reset", "type": "trigger" } ],
      "entry": "Idle",
      "states": [ { "name": "Idle", "clip": { "length": 1, "loop": true } },
                  { "name": "Lean", "clip": { "length": 0.25 } } ],
      "anyState": [ { "to": "Lean", "conditions": [ { "parameter": "Left" } ] },
                    { "to": "Lean", "conditions": [ { "parameter": "Right" } ] },
                    { "to": "Idle", "conditions": [ { "parameter": "Reset" } ] } ] })");
  }

  // The path is relative to the assets root and has no extension: "animators/test-police" becomes
  // animators/test-police.json. The temporary stream closes at the end of its statement, so the
  // text is on disk before a load can read it.
  void Write(const std::string& path, const std::string& text) {
    const auto file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  // The Police fields of a good template, with `override` members replacing or adding some.
  static std::string Fields(const std::string& lightRange = R"({ "min": 0.9, "max": 1.3 })",
                            const std::string& appearances = R"(["@Body/A", "@Body/B"])",
                            const std::string& extra = "") {
    // The appearances list comes last with no comma after it, so a non-empty `extra` must bring
    // its own leading comma, as in `, "knockBackPower": 1`.
    return R"("knockBackDistance": 0.3, "knockBackDuration": 0.4, "lightRange": )" + lightRange +
           R"(, "rightFlashlight": "@Body/RightLight", "leftFlashlight": "@Body/LeftLight",
              "projector": "@Body/Spot", "dialoguePoint": "@Body/Talk", "comeTrigger": "@Come",
              "rigidbody": "@Body:Rigidbody", "appearances": )" +
           appearances + extra;
  }
  // The node names here must match the "@Body/..." and "@Come" references in Fields. Spot's local
  // y of 1.4 is the height a later test expects to find unchanged.
  static std::string Prefab(const std::string& name, const std::string& fields) {
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "Police", )" + fields + R"( } ],
      "children": [
        { "name": "Come", "position": [5, 1, -1] },
        { "name": "Body", "position": [0, -1.6, 0.5],
          "components": [ { "type": "Rigidbody", "isKinematic": true },
                          { "type": "Animator", "controller": "animators/test-police" },
                          { "type": "AnimationController", "animator": "@Body:Animator" } ],
          "children": [ { "name": "A" }, { "name": "B" }, { "name": "C" }, { "name": "RightLight" },
                        { "name": "LeftLight" }, { "name": "Spot", "position": [0, 1.4, -0.5] },
                        { "name": "Talk" } ] } ] })";
  }

  // The counter goes up once, while the path is built, so the file and the node name share a
  // number: prefabs/officer-1 holds "Officer1". A fresh path for each call lets one test spawn
  // officers with different fields.
  Police& Spawn(const std::string& fields) {
    const std::string path = "prefabs/officer-" + std::to_string(++_files);
    Police* police =
        pool.PopOrCreate<Police>(Template(path, Prefab("Officer" + std::to_string(_files), fields)),
                                 glm::vec3(2, 4, 0), glm::quat(1, 0, 0, 0), &container);
    EXPECT_TRUE(police);
    return *police;
  }

  // Returns the load error's text, or "no error" when the template loads, so callers can compare
  // both outcomes as strings. It also checks that the message names the template's path. An
  // exception of another type is not caught and fails the test.
  std::string ErrorOf(const std::string& fields) {
    const std::string path = "prefabs/bad-officer-" + std::to_string(++_files);
    try {
      Template(path, Prefab("Bad", fields));
    } catch (const Engine::Assets::AssetError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      return message;
    }
    return "no error";
  }

  // Changes the first match only. If `from` is absent, find gives npos and replace throws
  // std::out_of_range, so a mistyped case fails instead of quietly testing the good template.
  static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  }
  static int ActiveLooks(const Police& police) {
    int count = 0;
    for (const Engine::Node* look : police.Appearances()) count += look->ActiveSelf() ? 1 : 0;
    return count;
  }

 private:
  // Shared by Spawn and ErrorOf, and only ever raised, so no two templates in a test get the same
  // number.
  int _files = 0;
};

TEST_F(PoliceAuthoringTest, BadFieldsAreRefusedAtLoadNamingTheField) {
  struct Case {
    std::string fields;
    std::string expected;
  };
  const std::string good = Fields();
  // Cuts from the key's opening quote through the next comma, so "comeTrigger": "@Come", goes as a
  // whole. It suits only values without a comma inside: lightRange would be cut in the middle of
  // its object. An unknown key makes erase throw.
  auto without = [&](const std::string& key) {
    std::string text = good;
    const auto at = text.find("\"" + key + "\"");
    const auto end = text.find(',', at);
    return text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  };
  // Each case breaks one thing: a missing reference, a wrong type, an unknown member, an empty
  // reference, a component where a node belongs, or a node that does not exist. Nested values are
  // expected by path, so the second look is "appearances/1", counted from zero.
  const Case cases[] = {
      {without("rigidbody"), "rigidbody"},
      {without("comeTrigger"), "comeTrigger"},
      {Fields(R"({ "min": "far" })"), "lightRange/min"},
      {Fields(R"({ "min": 1 })", R"(["@Body/A"])", R"(, "knockBackPower": 1)"), "knockBackPower"},
      {Fields(R"({ "min": 1 })", R"(["@Body/A", "@"])"), "appearances/1"},
      {Replace(good, "\"@Come\"", "\"@\""), "comeTrigger"},
      {Replace(good, "@Body/Spot", "@:Police"), "projector"},
      {Fields(R"({ "min": 1 })", R"(["@Body/Nobody"])"), "Nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string error = ErrorOf(c.fields);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  EXPECT_NE(ErrorOf(Replace(good, "\"knockBackDistance\": 0.3", "\"knockBackDistance\": -1"))
                .find("knockBackDistance"),
            std::string::npos);
  EXPECT_NE(ErrorOf(Replace(good, "\"knockBackDuration\": 0.4", "\"knockBackDuration\": 0"))
                .find("knockBackDuration"),
            std::string::npos);
  EXPECT_EQ(ErrorOf(without("knockBackDistance")), "no error") << "the knock-back has defaults";
  // With nothing before the colon the reference points at the prefab's root instead of Body, and
  // the message has to say so.
  EXPECT_NE(ErrorOf(Replace(good, "@Body:Rigidbody", "@:Rigidbody")).find("root itself"), std::string::npos);
  // The unchanged template must load, or the refusals above could come from something other than
  // the field each case alters.
  EXPECT_EQ(ErrorOf(good), "no error");
}

TEST_F(PoliceAuthoringTest, ALightRangeOfOneValueAlwaysGivesThatDistance) {
  // With min equal to max the draw has one possible result, so x can be checked exactly. It is the
  // distance times minus the direction: +1 gives -1.1, -1 gives 1.1 and 0 leaves the spot in the
  // middle.
  for (int direction : {+1, -1, 0}) {
    SCOPED_TRACE(direction);
    Police& police = Spawn(Fields(R"({ "min": 1.1, "max": 1.1 })"));
    // Reset comes before the direction is set and the officer is woken, the order in which a
    // placed officer is prepared.
    police.Reset();
    police.direction = direction;
    police.Activate();
    EXPECT_FLOAT_EQ(police.Projector()->LocalPosition().x, direction == 1    ? -1.1f
                                                           : direction == -1 ? 1.1f
                                                                             : 0.0f);
    EXPECT_FLOAT_EQ(police.Projector()->LocalPosition().y, 1.4f) << "only x is placed";
    // Any direction but +1 is a left-hand officer's: the left flashlight.
    EXPECT_EQ(police.LeftFlashlight()->ActiveSelf(), direction != 1);
  }
}

TEST_F(PoliceAuthoringTest, EverySwitchOnShowsExactlyOneLookWhateverTheListLength) {
  struct Case {
    const char* appearances;
    int looks;
  };
  const Case cases[] = {{R"([])", 0},
                        {R"(["@Body/A"])", 1},
                        {R"(["@Body/A", "@Body/B"])", 2},
                        {R"(["@Body/A", "@Body/B", "@Body/C"])", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appearances);
    Police& police = Spawn(Fields(R"({ "min": 1, "max": 1 })", c.appearances));
    std::vector<int> shown(c.looks, 0);
    // Thirty rounds make a missed look very unlikely: if three looks are drawn evenly, a given one
    // stays away with a chance of (2/3)^30, about 5 in a million.
    for (int round = 0; round < 30; ++round) {
      // The look is drawn when the node is switched on, so it has to go off first for each round
      // to draw again.
      police.GetNode().SetActive(false);
      police.GetNode().SetActive(true);
      // An empty list is allowed and shows nothing; otherwise a new draw must also switch the
      // previous look off.
      ASSERT_EQ(ActiveLooks(police), c.looks == 0 ? 0 : 1);
      for (int i = 0; i < c.looks; ++i) shown[i] += police.Appearances()[i]->ActiveSelf() ? 1 : 0;
    }
    for (int i = 0; i < c.looks; ++i) EXPECT_GT(shown[i], 0) << "look " << i << " never drawn";
  }
}

TEST_F(PoliceAuthoringTest, OfficerWithoutAnAnimationDriverSaysSoAndStillWorks) {
  // The capture has to exist before the officer is created, because the error is logged during
  // that call.
  Engine::LogCapture log;
  // Body keeps its Rigidbody and every node Fields refers to, so the template still loads. Only
  // the Animator and the AnimationController are left out.
  Write("prefabs/no-driver", R"({ "name": "NoDriver", "components": [ { "type": "Police", )" + Fields() +
                                 R"( } ], "children": [
        { "name": "Come" }, { "name": "Body", "components": [ { "type": "Rigidbody", "isKinematic": true } ],
          "children": [ { "name": "A" }, { "name": "B" }, { "name": "RightLight" }, { "name": "LeftLight" },
                        { "name": "Spot" }, { "name": "Talk" } ] } ] })");
  Police* police = pool.PopOrCreate<Police>(*database.Load<Engine::Assets::Prefab>("prefabs/no-driver"),
                                            glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &container);
  ASSERT_TRUE(police);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "AnimationController"));
  police->direction = 1;
  police->Activate();
  // Three frames are enough here, since without a driver there is no lean-out length to delay the
  // spot.
  loop.Run(3);
  EXPECT_TRUE(police->Projector()->ActiveSelf()) << "no lean-out to wait for";
}

}  // namespace
