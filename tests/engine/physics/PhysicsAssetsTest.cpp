// Physics components and layer settings from authored JSON, through the asset database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <glm/geometric.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsAssets.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace Engine;
using Engine::Assets::AssetError;

namespace {

// Members are built in the order written. The database takes the registry's address and the loop
// takes the scene, so both must follow what they refer to, and they are also destroyed first.
struct PhysicsAssetsTest : testing::Test {
  Assets::ComponentRegistry registry;
  Assets::AssetDatabase database{std::filesystem::path(RAPPEL_SOURCE_DIR) / "assets", &registry};
  Scene scene;
  FrameLoop loop{scene};

  // Makes the physics component types known to the registry before a test loads JSON that uses
  // them.
  PhysicsAssetsTest() { RegisterPhysicsComponents(registry); }
  // Layer names set by a test are static and would outlive the fixture, so they are cleared even
  // when an assertion ends the test early.
  ~PhysicsAssetsTest() override { Layers::Reset(); }

  // Stores the JSON in the database under `path`, so that loading finds the given text there, then
  // places an instance in the scene and returns its root. The prefab stays loadable under that
  // path for a second instance.
  Node& Instantiate(const std::string& path, const char* json) {
    database.SetJson(path, nlohmann::json::parse(json));
    return database.Load<Assets::Prefab>(path)->Instantiate(scene, registry);
  }
  // The same route for a whole scene. Its nodes are added to the fixture's scene, where tests look
  // them up by name.
  void LoadScene(const std::string& path, const char* json) {
    database.SetJson(path, nlohmann::json::parse(json));
    Assets::SceneLoader::Load(scene, database, registry, path);
  }
  // A delta equal to the fixed step gives one physics step per frame, so `count` is also the
  // number of physics steps.
  void Steps(int count) { loop.Run(count, Time::FixedDelta()); }

  // The message of the AssetError `load` throws; a test failure when it throws none.
  template <typename F>
  static std::string ErrorOf(F&& load) {
    // Catches AssetError alone. Another exception type leaves this function and is reported by the
    // test framework as a failure.
    try {
      load();
    } catch (const AssetError& error) {
      return error.what();
    }
    // This failure does not stop the test. The empty string returned next lets a table-driven
    // caller go on with its other rows.
    ADD_FAILURE() << "expected an AssetError";
    return {};
  }
};

// A scene of a static ground, a dynamic crate above it, a kinematic pillar beside it, a
// frozen crate, and a limb hanging from a kinematic shoulder by a joint.
constexpr const char* kWorldScene = R"({"nodes": [
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Crate", "position": [0, 3, 0],
   "components": [{"type": "Rigidbody", "mass": 2, "angularDrag": 0.5,
                   "constraints": ["freezeRotationX", "freezeRotationZ"]},
                  {"type": "BoxCollider", "size": [1, 1, 1]}]},
  {"name": "Pillar", "position": [5, 3, 0],
   "components": [{"type": "Rigidbody", "isKinematic": true},
                  {"type": "CapsuleCollider", "radius": 0.3, "height": 2, "direction": "y"}]},
  {"name": "Frozen", "position": [-5, 3, 0],
   "components": [{"type": "Rigidbody", "constraints": "freezePosition"},
                  {"type": "SphereCollider", "radius": 0.5}]},
  {"name": "Shoulder", "position": [0, 10, 5],
   "components": [{"type": "Rigidbody", "isKinematic": true},
                  {"type": "SphereCollider", "radius": 0.2, "isTrigger": true}]},
  {"name": "Arm", "position": [1, 10, 5],
   "components": [{"type": "Rigidbody", "mass": 0.5},
                  {"type": "CapsuleCollider", "radius": 0.1, "height": 1, "direction": 0},
                  {"type": "CharacterJoint", "connectedBody": "@Shoulder:Rigidbody", "anchor": [-1, 0, 0],
                   "axis": [1, 0, 0], "swingAxis": [0, 0, 1], "lowTwistLimit": -10, "highTwistLimit": 10,
                   "swing1Limit": 60, "swing2Limit": 30}]}
]})";

}  // namespace

// The values differ from one another where two fields could be mixed up, such as drag and angular
// drag or the four joint limits, so a swapped field would show. No frame is run, so what is read
// back is what was authored.
TEST_F(PhysicsAssetsTest, AuthoredFieldsReachTheComponents) {
  Node& root = Instantiate("prefabs/test_physics", R"({
    "name": "Thing",
    "components": [
      {"type": "Rigidbody", "mass": 3.5, "isKinematic": true, "useGravity": false, "drag": 0.2,
       "angularDrag": 1.5, "constraints": ["freezePositionY", "freezeRotation"]},
      {"type": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 0], "size": [2, 1, 0.5]}
    ],
    "children": [
      {"name": "Ball", "components": [{"type": "SphereCollider", "radius": 0.25, "enabled": false}]},
      {"name": "Pill", "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1.5, "direction": "z",
                                       "center": [1, 0, 0]}]},
      {"name": "Limb", "components": [{"type": "Rigidbody", "velocity": [0, 0, 4]},
                                      {"type": "CharacterJoint", "connectedBody": "@:Rigidbody",
                                       "anchor": [0, 0.1, 0], "axis": [0, 1, 0], "swingAxis": [1, 0, 0],
                                       "lowTwistLimit": -30, "highTwistLimit": 45, "swing1Limit": 20,
                                       "swing2Limit": 25}]}
    ]
  })");
  const Rigidbody* body = root.Get<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->Mass(), 3.5f);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->UseGravity());
  EXPECT_FLOAT_EQ(body->Drag(), 0.2f);
  EXPECT_FLOAT_EQ(body->AngularDrag(), 1.5f);
  // The names in the JSON array are combined into one bit mask, and a group such as freezeRotation
  // can stand beside a single axis.
  EXPECT_EQ(body->Constraints(), kFreezePositionY | kFreezeRotation);
  EXPECT_TRUE(body->IsInSimulation()) << "registered once the instance woke";

  const BoxCollider* box = root.Get<BoxCollider>();
  EXPECT_TRUE(box->IsTrigger());
  EXPECT_EQ(box->Center(), glm::vec3(0, 0.5f, 0));
  EXPECT_EQ(box->Size(), glm::vec3(2, 1, 0.5f));

  const SphereCollider* ball = root.FindChild("Ball")->Get<SphereCollider>();
  EXPECT_FLOAT_EQ(ball->Radius(), 0.25f);
  EXPECT_FALSE(ball->IsEnabled());
  // The JSON disables this collider, so waking the instance must not register it, while the root's
  // body above is registered.
  EXPECT_FALSE(ball->IsInSimulation());

  const CapsuleCollider* pill = root.FindChild("Pill")->Get<CapsuleCollider>();
  EXPECT_FLOAT_EQ(pill->Radius(), 0.2f);
  EXPECT_FLOAT_EQ(pill->Height(), 1.5f);
  // The letters map to axis indices, "z" to 2. The world scene above writes the number 0 instead,
  // so both forms are accepted.
  EXPECT_EQ(pill->Direction(), 2);
  EXPECT_EQ(pill->Center(), glm::vec3(1, 0, 0));

  Node& limb = *root.FindChild("Limb");
  const CharacterJoint* joint = limb.Get<CharacterJoint>();
  // "@:Rigidbody" has no node name before the colon and refers to the root of the instance. A name
  // there, as in "@Shoulder:Rigidbody", picks another node.
  EXPECT_EQ(joint->ConnectedBody(), body);
  EXPECT_EQ(joint->anchor, glm::vec3(0, 0.1f, 0));
  EXPECT_EQ(joint->axis, glm::vec3(0, 1, 0));
  EXPECT_EQ(joint->swingAxis, glm::vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(joint->lowTwistLimit, -30.0f);
  EXPECT_FLOAT_EQ(joint->highTwistLimit, 45.0f);
  EXPECT_FLOAT_EQ(joint->swing1Limit, 20.0f);
  EXPECT_FLOAT_EQ(joint->swing2Limit, 25.0f);
  EXPECT_EQ(limb.Get<Rigidbody>()->Velocity(), glm::vec3(0, 0, 4));

  // A second instance's joint connects inside that instance.
  Node& other = database.Load<Assets::Prefab>("prefabs/test_physics")->Instantiate(scene, registry);
  // References are resolved for each instance. Were the pointer kept in the shared prefab, the
  // second limb would hang from the first instance's body.
  EXPECT_EQ(other.FindChild("Limb")->Get<CharacterJoint>()->ConnectedBody(), other.Get<Rigidbody>());
}

// Checks the authored values by their effect in the simulation, with bodies far enough apart not
// to disturb one another.
TEST_F(PhysicsAssetsTest, AuthoredSceneSimulates) {
  LoadScene("scenes/test_physics_world", kWorldScene);
  Node& crate = *scene.Find("Crate");
  Node& pillar = *scene.Find("Pillar");
  Node& frozen = *scene.Find("Frozen");
  Node& shoulder = *scene.Find("Shoulder");
  Node& arm = *scene.Find("Arm");
  // Fatal on failure, since an arm without its shoulder would simply fall and the reach check
  // below would mislead.
  ASSERT_EQ(arm.Get<CharacterJoint>()->ConnectedBody(), shoulder.Get<Rigidbody>());
  // The arm starts 1 unit from the shoulder along x, and its anchor of -1 on x puts the joint at
  // the shoulder's centre. The distance between the two is therefore the joint's reach.
  const float armReach = glm::distance(arm.Position(), shoulder.Position());

  Steps(150);  // 3 s: the crate has long landed
  // The ground is centred at -0.5 with height 1, so its top is at 0 and a crate of size 1 rests
  // with its centre at 0.5.
  EXPECT_NEAR(crate.Position().y, 0.5f, 0.05f) << "the dynamic crate rests on the static ground";
  EXPECT_NEAR(crate.Position().x, 0.0f, 0.01f);
  // Compared exactly and not with a tolerance, because neither this node nor the frozen one may
  // drift at all.
  EXPECT_EQ(pillar.Position(), glm::vec3(5, 3, 0)) << "kinematic: gravity does not move it";
  EXPECT_EQ(frozen.Position(), glm::vec3(-5, 3, 0)) << "frozen position";
  // The arm swings below the shoulder but the joint keeps it at its reach.
  EXPECT_LT(arm.Position().y, 10.0f - 0.1f);
  // The joint is solved step by step, so a small stretch is allowed around the reach of 1.
  EXPECT_NEAR(glm::distance(arm.Position(), shoulder.Position()), armReach, 0.05f);
}

// Each row is one faulty component. The error has to name the file, the place in the JSON and the
// reason, so that an author can find the mistake without a debugger.
TEST_F(PhysicsAssetsTest, BadValuesNameTheFileAndJsonPath) {
  struct Case {
    const char* component;
    const char* where;  // the JSON path in the message
    // An empty string is found in any text, so rows that leave this empty check just the file and
    // the place.
    const char* what;   // part of the explanation
  };
  // Some rows rest on a field that is left out. The axis [0, 2, 0] and the swing axis [-3, 0, 0]
  // are each rejected against the default of the other, so length and sign do not matter for being
  // parallel. A twist range of 50 to 10 is reported at the upper limit. The row with
  // freezeRotation as a key is a name the component does not know, so it expects just that name.
  const Case cases[] = {
      {R"({"type": "Rigidbody", "mass": -1})", "/components/0/mass", "above 0"},
      {R"({"type": "Rigidbody", "mass": 0})", "/components/0/mass", "above 0"},
      {R"({"type": "Rigidbody", "mass": "heavy"})", "/components/0/mass", "number"},
      {R"({"type": "Rigidbody", "drag": -0.5})", "/components/0/drag", "0 or more"},
      {R"({"type": "Rigidbody", "isKinematic": 1})", "/components/0/isKinematic", "true or false"},
      {R"({"type": "Rigidbody", "constraints": ["freezeRotationW"]})", "/components/0/constraints/0",
       "freezeRotationX"},
      {R"({"type": "Rigidbody", "constraints": 3})", "/components/0/constraints", "array"},
      {R"({"type": "Rigidbody", "velocity": [0, 1]})", "/components/0/velocity", ""},
      {R"({"type": "Rigidbody", "freezeRotation": true})", "freezeRotation", ""},
      {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "/components/0/size", "above 0"},
      {R"({"type": "BoxCollider", "center": "middle"})", "/components/0/center", ""},
      {R"({"type": "BoxCollider", "isTrigger": "yes"})", "/components/0/isTrigger", ""},
      {R"({"type": "SphereCollider", "radius": 0})", "/components/0/radius", "above 0"},
      {R"({"type": "CapsuleCollider", "height": -2})", "/components/0/height", "0 or more"},
      {R"({"type": "CapsuleCollider", "direction": "w"})", "/components/0/direction",
       "\"x\", \"y\" or \"z\""},
      {R"({"type": "CapsuleCollider", "direction": 3})", "/components/0/direction", "\"x\", \"y\" or \"z\""},
      {R"({"type": "CharacterJoint", "connectedBody": "@Missing:Rigidbody"})", "/components/0/connectedBody",
       "Missing"},
      {R"({"type": "CharacterJoint", "connectedBody": "@:Rigidbody"})", "/components/0/connectedBody",
       "no Rigidbody"},
      {R"({"type": "CharacterJoint", "axis": [0, 0, 0]})", "/components/0/axis", "not zero"},
      {R"({"type": "CharacterJoint", "axis": [0, 2, 0]})", "/components/0/axis", "not parallel"},
      {R"({"type": "CharacterJoint", "swingAxis": [-3, 0, 0]})", "/components/0/swingAxis", "not parallel"},
      {R"({"type": "CharacterJoint", "lowTwistLimit": 50, "highTwistLimit": 10})",
       "/components/0/highTwistLimit", "lowTwistLimit <= highTwistLimit"},
      {R"({"type": "CharacterJoint", "swing1Limit": 120})", "/components/0/swing1Limit", "0 to 90"},
      {R"({"type": "CharacterJoint", "swing2Limit": -5})", "/components/0/swing2Limit", "0 to 180"},
  };
  // Gives each row a path of its own, so no row can meet JSON or a loaded prefab left by another.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const std::string path = "prefabs/bad_physics_" + std::to_string(n++);
    // The pairs in braces become an object. The explicit array call keeps the single component
    // inside a list, which is what makes its place /components/0.
    nlohmann::json json = {{"name", "Bad"},
                           {"components", nlohmann::json::array({nlohmann::json::parse(c.component)})}};
    database.SetJson(path, json);
    // Loads without instantiating, so even a bad reference such as "@Missing:Rigidbody" has to be
    // found while the prefab is read.
    const std::string message = ErrorOf([&] { database.Load<Assets::Prefab>(path); });
    EXPECT_NE(message.find(path + ".json"), std::string::npos) << message;
    EXPECT_NE(message.find(c.where), std::string::npos) << message;
    EXPECT_NE(message.find(c.what), std::string::npos) << message;
  }
}

// Follows the settings through their separate stages: ReadFields parses and checks, ApplyNames
// fills the static layer table, and ApplyCollisions changes one physics world.
TEST_F(PhysicsAssetsTest, LayerSettingsNameLayersAndSeparateThem) {
  // The context supplies the file name for error messages, and the empty JsonPath below is where
  // the paths in them begin.
  Assets::LoadContext context(database, "settings/physics", "settings/physics.json");
  const Assets::JsonPath root;
  LayerSettings settings;
  const nlohmann::json json = nlohmann::json::parse(
      R"({"layers": {"Enemy": 9, "Loot": 10, "Player": 8}, "ignoreCollisions": [["Player", "Loot"]]})");
  Assets::FieldReader fields(json, context, root);
  settings.ReadFields(fields);
  // Has to come after ReadFields, since a key counts as known once it has been read.
  fields.CheckUnknownKeys();
  // Needed before the prefab below is loaded, because its "Loot" layer is looked up by name in
  // that table.
  settings.ApplyNames();
  EXPECT_EQ(Layers::NameToLayer("Enemy"), 9);
  EXPECT_EQ(Layers::NameToLayer("Loot"), 10);
  // "Player": 8 repeats the number the engine already uses for that name, which is accepted.
  // Another number for it is an error, as the next test shows.
  EXPECT_EQ(Layers::NameToLayer("Player"), Layers::kPlayer);

  // Authored nodes may now use the names; the pair ignores each other in the world.
  Node& coin = Instantiate("prefabs/test_loot", R"({"name": "Coin", "layer": "Loot", "components": [
      {"type": "SphereCollider", "radius": 0.3, "isTrigger": true}]})");
  EXPECT_EQ(coin.Layer(), 10);
  PhysicsWorld& world = scene.GetOrAddSystem<PhysicsWorld>();
  settings.ApplyCollisions(world);
  EXPECT_FALSE(world.GetLayerCollision(Layers::kPlayer, 10));
  // A pair that was not listed must still collide, so the setting touches no more than the pair it
  // names.
  EXPECT_TRUE(world.GetLayerCollision(Layers::kPlayer, 9));
}

// Every row has to fail inside ReadFields, before anything is applied.
TEST_F(PhysicsAssetsTest, BadLayerSettingsNameTheJsonPath) {
  struct Case {
    const char* json;
    const char* where;
    const char* what;
  };
  // 32 is one past the last layer, 31. Layer 8 already carries the name Player, so neither can
  // "Hero" take 8 nor "Player" move to 9. For the two names on layer 9 the expected place stops at
  // /layers/, which leaves open which of them the message blames. In the last row the index 1
  // points at the second name of the pair.
  const Case cases[] = {
      {R"({"layers": {"Enemy": 32}})", "/layers/Enemy", "0 to 31"},
      {R"({"layers": {"Enemy": "nine"}})", "/layers/Enemy", "integer"},
      {R"({"layers": ["Enemy"]})", "/layers", "object"},
      {R"({"layers": {"Hero": 8}})", "/layers/Hero", "cannot be renamed"},
      {R"({"layers": {"Player": 9}})", "/layers/Player", "already layer 8"},
      {R"({"layers": {"Enemy": 9, "Foe": 9}})", "/layers/", "named twice"},
      {R"({"layers": {"Water": 12}})", "/layers/Water", "already layer 4"},
      {R"({"ignoreCollisions": [["Player"]]})", "/ignoreCollisions/0", "pair"},
      {R"({"ignoreCollisions": [["Player", "Ghost"]]})", "/ignoreCollisions/0/1", "unknown layer \"Ghost\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Assets::LoadContext context(database, "settings/physics", "settings/physics.json");
    const Assets::JsonPath root;
    const nlohmann::json json = nlohmann::json::parse(c.json);
    const std::string message = ErrorOf([&] {
      // Built inside the lambda, so whatever was read before the error is discarded with it.
      LayerSettings settings;
      Assets::FieldReader fields(json, context, root);
      settings.ReadFields(fields);
    });
    EXPECT_NE(message.find("settings/physics.json"), std::string::npos) << message;
    EXPECT_NE(message.find(c.where), std::string::npos) << message;
    EXPECT_NE(message.find(c.what), std::string::npos) << message;
  }
  // NameToLayer gives -1 for an unknown name. Several rows mention Enemy, one even with the valid
  // number 9, so a reader that wrote names straight into the table would be caught here.
  EXPECT_EQ(Layers::NameToLayer("Enemy"), -1) << "nothing applied";
}
