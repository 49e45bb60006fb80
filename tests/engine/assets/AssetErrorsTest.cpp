// Bad authored data: every kind fails at load with the file, the JSON path and what was wrong.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "AssetsFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneAsset.h"

namespace {

using namespace AssetTest;
using Engine::Assets::Prefab;
using Engine::Assets::SceneAsset;

// One row of bad data, used for prefabs and scenes alike. The error has to begin with the place,
// while the reason may stand anywhere in it.
struct BadCase {
  const char* name;
  const char* json;
  const char* where;   // "<file>: <JSON path>"
  const char* reason;  // a fragment of what follows
};

// Prefabs named "prefabs/bad"; Sample, Marker, Plain and Needy are registered.
const BadCase kBadPrefabs[] = {
    {"field of the wrong type", R"({"name": "R", "components": [{"type": "Sample", "speed": "fast"}]})",
     "prefabs/bad.json: /components/0/speed", "expected a number, found the string \"fast\""},
    {"missing required field", R"({"name": "R", "components": [{"type": "Needy"}]})",
     "prefabs/bad.json: /components/0", "missing required field \"target\""},
    {"unknown component type", R"({"name": "R", "components": [{"type": "Smaple"}]})",
     "prefabs/bad.json: /components/0/type", "unknown component type \"Smaple\" (known: Sample"},
    {"component without type", R"({"name": "R", "components": [{"speed": 1}]})",
     "prefabs/bad.json: /components/0", "missing required field \"type\""},
    {"type not a string", R"({"name": "R", "components": [{"type": 3}]})",
     "prefabs/bad.json: /components/0/type", "expected a component type name, found the number 3"},
    {"unknown field in a component", R"({"name": "R", "components": [{"type": "Sample", "sped": 1}]})",
     "prefabs/bad.json: /components/0/sped",
     "unknown field \"sped\", did you mean \"speed\"? (known: \"flag\", \"count\""},
    {"field on a component without fields", R"({"name": "R", "components": [{"type": "Plain", "x": 1}]})",
     "prefabs/bad.json: /components/0/x", "unknown field \"x\""},
    {"unknown key on a nested node",
     R"({"name": "R", "children": [{"name": "A"}, {"name": "B", "postion": [0, 0, 0]}]})",
     "prefabs/bad.json: /children/1/postion", "unknown field \"postion\", did you mean \"position\"?"},
    {"node without a name", R"({"name": "R", "children": [{"position": [0, 0, 0]}]})",
     "prefabs/bad.json: /children/0", "missing required field \"name\""},
    {"node that is not an object", R"({"name": "R", "children": [3]})", "prefabs/bad.json: /children/0",
     "expected an object, found the number 3"},
    {"root that is not an object", R"(["R"])", "prefabs/bad.json: /", "expected an object, found an array"},
    {"components not a list", R"({"name": "R", "components": {"type": "Plain"}})",
     "prefabs/bad.json: /components", "expected an array of components"},
    {"vector of the wrong size", R"({"name": "R", "position": [1, 2]})", "prefabs/bad.json: /position",
     "expected an array of 3 numbers [x, y, z], found an array of 2"},
    {"vector with a non-number", R"({"name": "R", "rotation": [0, "90", 0]})",
     "prefabs/bad.json: /rotation/1", "expected a number"},
    {"bad scale", R"({"name": "R", "scale": "big"})", "prefabs/bad.json: /scale",
     "expected a number or an array of 3"},
    // A float field given more than a float holds would be infinite: the object vanishes.
    {"uniform scale beyond a float", R"({"name": "R", "scale": 1e39})", "prefabs/bad.json: /scale",
     "expected a number from -3.4e38 to 3.4e38, found the number 1e+39"},
    {"position beyond a float", R"({"name": "R", "position": [0, -1e39, 0]})",
     "prefabs/bad.json: /position/1", "expected a number from -3.4e38 to 3.4e38"},
    {"float field beyond a float", R"({"name": "R", "components": [{"type": "Sample", "speed": 4e38}]})",
     "prefabs/bad.json: /components/0/speed", "expected a number from -3.4e38 to 3.4e38"},
    {"huge number for an integer", R"({"name": "R", "components": [{"type": "Sample", "count": 1e300}]})",
     "prefabs/bad.json: /components/0/count", "expected an integer"},
    {"unknown layer", R"({"name": "R", "layer": "Ghost"})", "prefabs/bad.json: /layer",
     "unknown layer \"Ghost\" (known: \"Default\""},
    {"active not a bool", R"({"name": "R", "active": 1})", "prefabs/bad.json: /active",
     "expected true or false"},
    {"list item of the wrong type",
     R"({"name": "R", "components": [{"type": "Sample", "numbers": [1, "x"]}]})",
     "prefabs/bad.json: /components/0/numbers/1", "expected an integer, found the string \"x\""},
    {"fraction for an integer", R"({"name": "R", "components": [{"type": "Sample", "count": 2.5}]})",
     "prefabs/bad.json: /components/0/count", "expected an integer, found the number 2.5"},
    {"integer out of range", R"({"name": "R", "components": [{"type": "Sample", "small": 300}]})",
     "prefabs/bad.json: /components/0/small", "expected an integer from 0 to 255"},
    {"unknown enum name", R"({"name": "R", "components": [{"type": "Sample", "mood": "Happy"}]})",
     "prefabs/bad.json: /components/0/mood",
     "expected one of \"Calm\", \"Angry\", found the string \"Happy\""},
    {"bad colour", R"({"name": "R", "components": [{"type": "Sample", "tint": "#12345"}]})",
     "prefabs/bad.json: /components/0/tint", "expected a colour"},
    {"record missing a field",
     R"({"name": "R", "components": [{"type": "Sample", "path": [{"at": [0,0,0]}, {"wait": 1}]}]})",
     "prefabs/bad.json: /components/0/path/1", "missing required field \"at\""},
    {"record with an unknown field",
     R"({"name": "R", "components": [{"type": "Sample", "home": {"at": [0,0,0], "wiat": 1}}]})",
     "prefabs/bad.json: /components/0/home/wiat", "unknown field \"wiat\""},
    {"reference without @", R"({"name": "R", "components": [{"type": "Sample", "target": "Body"}]})",
     "prefabs/bad.json: /components/0/target", "expected a reference \"@Path/To/Node\""},
    {"reference to a missing node",
     R"({"name": "R", "children": [{"name": "Body"}], "components": [{"type": "Sample", "target": "@Body/Nope"}]})",
     "prefabs/bad.json: /components/0/target", "no node at \"Body/Nope\" below the root \"R\""},
    {"component reference to a missing component",
     R"({"name": "R", "children": [{"name": "Body"}], "components": [{"type": "Sample", "marker": "@Body:Marker"}]})",
     "prefabs/bad.json: /components/0/marker", "node \"Body\" has no Marker component"},
    {"component reference of the wrong type",
     R"({"name": "R", "components": [{"type": "Plain"}, {"type": "Sample", "marker": "@:Plain"}]})",
     "prefabs/bad.json: /components/1/marker", "a Plain is not what this field holds"},
    {"component reference to an unknown type",
     R"({"name": "R", "components": [{"type": "Sample", "marker": "@:Markr"}]})",
     "prefabs/bad.json: /components/0/marker", "unknown component type \"Markr\" (known: Marker"},
    {"type name on a node reference",
     R"({"name": "R", "components": [{"type": "Sample", "target": "@:Marker"}]})",
     "prefabs/bad.json: /components/0/target", "a node reference takes no \":TypeName\""},
    {"missing nested prefab", R"({"name": "R", "children": [{"prefab": "prefabs/missing"}]})",
     "prefabs/bad.json: /children/0/prefab", "no asset \"prefabs/missing\""},
    {"asset path leaving the folder",
     R"({"name": "R", "components": [{"type": "Sample", "blob": "../blobs/coin"}]})",
     "prefabs/bad.json: /components/0/blob", "must stay inside the assets folder"},
    {"absolute asset path", R"({"name": "R", "children": [{"prefab": "/etc/passwd"}]})",
     "prefabs/bad.json: /children/0/prefab", "must be relative to the assets folder"},
    {"instance with a node-only key",
     R"({"name": "R", "children": [{"prefab": "prefabs/window", "components": []}]})",
     "prefabs/bad.json: /children/0/components", "unknown field \"components\""},
    {"prefab referencing itself", R"({"name": "R", "children": [{"prefab": "prefabs/bad"}]})",
     "prefabs/bad.json: /children/0/prefab", "reference cycle: prefabs/bad -> prefabs/bad"},
    {"blob with bad data", R"({"name": "R", "components": [{"type": "Sample", "blob": "blobs/bad"}]})",
     "blobs/bad.json: /value", "expected an integer"},
};

using AssetErrorsTest = AssetsFixture;

TEST_F(AssetErrorsTest, EveryKindOfBadPrefabFailsAtLoadNamingFileAndPath) {
  database.SetJson("blobs/bad", nlohmann::json::parse(R"({"value": "five"})"));
  for (const BadCase& c : kBadPrefabs) {
    // Adds the row's name to any failure inside the loop, since all rows share the same checks.
    SCOPED_TRACE(c.name);
    // A fresh database per case: a failed load caches nothing, but keep the cases apart.
    Engine::Assets::AssetDatabase db(database.Root(), &registry);
    // A new database knows no loader for blobs, and without one the rows with a "blob" field would
    // fail for the wrong reason.
    RegisterBlobLoader(db);
    // Used by the last row, where the prefab itself is fine and the error has to name the blob's
    // file instead of the prefab's.
    db.SetJson("blobs/bad", nlohmann::json::parse(R"({"value": "five"})"));
    // Parsed outside ErrorOf, so a slip in the table's own JSON is not mistaken for the load error
    // under test.
    db.SetJson("prefabs/bad", nlohmann::json::parse(c.json));
    const std::string message = ErrorOf([&] { db.Load<Prefab>("prefabs/bad"); });
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // starts-with test. The added ": " ends the path, so "/components/0" does not accept an error
    // at "/components/0/type".
    EXPECT_EQ(message.rfind(std::string(c.where) + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // A failed load must not leave a prefab in the cache, where a later Get would hand it out.
    EXPECT_EQ(db.Get<Prefab>("prefabs/bad"), nullptr);
  }
}

TEST_F(AssetErrorsTest, ATwoLevelPrefabCycleIsAnErrorNotAStackOverflow) {
  const std::string message = ErrorOf([&] { database.Load<Prefab>("prefabs/cycle_a"); });
  // The whole text is compared. The place is the reference that closes the cycle, in cycle_b,
  // although the load began with cycle_a; the chain then lists the files in loading order up to
  // the repeated name.
  EXPECT_EQ(
      message,
      "prefabs/cycle_b.json: /children/0/prefab: reference cycle: prefabs/cycle_a -> prefabs/cycle_b -> "
      "prefabs/cycle_a");
  // Nothing half-loaded stays behind, and the chain is clean for the next load.
  EXPECT_EQ(database.Get<Prefab>("prefabs/cycle_a"), nullptr);
  EXPECT_EQ(database.Get<Prefab>("prefabs/cycle_b"), nullptr);
  // The chain has to be unwound while the error passes through. A name left on it could make a
  // later load of the same prefab look like a cycle.
  EXPECT_EQ(database.LoadingChain(), "");
  EXPECT_NO_THROW(database.Load<Prefab>("prefabs/window"));
}

TEST_F(AssetErrorsTest, FileProblemsNameTheFile) {
  // For a syntax error the message gives both the JSON path reached and the line and column. What
  // follows comes after the prefix and is not compared.
  EXPECT_EQ(ErrorOf([&] {
              database.Load<Prefab>("prefabs/broken");
            }).rfind("prefabs/broken.json: /position/3: not valid JSON at line 3, column 24: ", 0),
            0u)
      << ErrorOf([&] { database.Load<Prefab>("prefabs/broken"); });
  EXPECT_EQ(
      ErrorOf([&] { database.Load<Prefab>("prefabs/absent"); }).rfind("prefabs/absent.json: cannot open ", 0),
      0u);
  // The path is turned down for its form alone, so no such file has to exist for this test.
  EXPECT_EQ(
      ErrorOf([&] { database.LoadJson("../secret"); }),
      "../secret.json: asset path \"../secret\" must stay inside the assets folder (no \"..\" or \"//\")");
  // A type made up on the spot, for which no loader can have been registered. The document itself
  // exists, so the missing loader is what fails.
  struct Unregistered {};
  EXPECT_NE(ErrorOf([&] { database.Load<Unregistered>("blobs/coin"); }).find("no loader is registered"),
            std::string::npos);
}

// Files written to a scratch assets folder, for what only a real file can show.
class AssetFilesTest : public AssetsFixture {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
    // literal. The resulting folder is new for every test, and tests running side by side do not
    // meet.
    std::string pattern = (std::filesystem::temp_directory_path() / "rappel-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    std::filesystem::create_directories(root / "prefabs");
    std::filesystem::create_directories(root / "scenes");
  }
  // Removing the tree does not follow symbolic links, so the looping and dangling ones made below
  // are deleted as plain entries.
  void TearDown() override { std::filesystem::remove_all(root); }
  void Write(const std::string& path, const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of the statement, before a
    // load can read the file. Binary mode keeps the line ends as given, on which the expected
    // lines and columns depend.
    std::ofstream(root / path, std::ios::binary) << text;
  }
  // Writes the text as the scene and returns the error from loading it. Each call makes a new
  // database, so the same file name can be used again without meeting a cached scene or prefab.
  std::string LoadScene(const std::string& text) {
    Write("scenes/s.json", text);
    Engine::Assets::AssetDatabase db(root, &registry);
    return ErrorOf([&] { db.Load<SceneAsset>("scenes/s"); });
  }

  std::filesystem::path root;
};

TEST_F(AssetFilesTest, ANumberBeyondADoubleNamesItsOwnFileAndPath) {
  // 1e400 is more than a double can hold, so this fails while the text is parsed, unlike the 1e39
  // rows above, which parse and then fail the check for a float. The column is that of the
  // number's last character: it fills columns 37 to 41.
  EXPECT_EQ(
      LoadScene(R"({"nodes":[{"name":"A","position":[0,1e400,0]}]})"),
      "scenes/s.json: /nodes/0/position/1: not valid JSON at line 1, column 41: the number 1e400 is too "
      "large");
  // Inside a prefab the scene uses: the prefab's file and path, not the scene's.
  Write("prefabs/p.json", "{\"name\": \"P\",\n \"children\": [{\"name\": \"C\", \"scale\": [1, 1, 1e400]}]}");
  // The prefab's text is split over two lines to show that the position is counted in its own
  // file: on its second line the number ends in column 49.
  EXPECT_EQ(
      LoadScene(R"({"nodes":[{"prefab":"prefabs/p"}]})"),
      "prefabs/p.json: /children/0/scale/2: not valid JSON at line 2, column 49: the number 1e400 is too "
      "large");
}

TEST_F(AssetFilesTest, WhatStandsInPlaceOfAFileIsNamed) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "prefabs/folder.json");
  // The target is relative to the link's own folder, so this link points to itself.
  fs::create_symlink("loop.json", root / "prefabs/loop.json");
  // Nothing creates gone.json, so the link exists while its target does not.
  fs::create_symlink("gone.json", root / "prefabs/dangling.json");
  // Opening a pipe for reading waits for a writer, and here there is none, so the kind of file has
  // to be known before it is opened.
  ASSERT_EQ(mkfifo((root / "prefabs/pipe.json").c_str(), 0600), 0);
  struct Case {
    const char* prefab;
    const char* problem;
  };
  const Case cases[] = {
      {"prefabs/folder", "prefabs/folder.json is a folder, not a file"},
      {"prefabs/loop", "prefabs/loop.json is a symbolic link that loops"},
      {"prefabs/dangling", "prefabs/dangling.json is a symbolic link to gone.json, which does not exist"},
      {"prefabs/pipe", "prefabs/pipe.json is not a regular file"},  // and reading it would hang
      {"prefabs/absent", "prefabs/absent.json is not in the assets folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    // The raw string ends in the middle of the JSON, right after the opening quote, so the
    // prefab's name can be put in before the rest is added.
    const std::string message = LoadScene(std::string(R"({"nodes":[{"prefab":")") + c.prefab + "\"}]}");
    // The error belongs to the scene, at the reference that cannot be met. What is wrong with the
    // file itself follows in the brackets.
    EXPECT_EQ(
        message.rfind("scenes/s.json: /nodes/0/prefab: no asset \"" + std::string(c.prefab) + "\" (", 0), 0u)
        << message;
    EXPECT_NE(message.find(c.problem), std::string::npos) << message;
  }
  // Opened directly, as the scene named on the command line is.
  Engine::Assets::AssetDatabase db(root, &registry);
  // With no referring document the message speaks of the file as "it". Asking for a scene under a
  // prefab's path does no harm here, because the load fails before any content is read.
  EXPECT_NE(ErrorOf([&] { db.Load<SceneAsset>("prefabs/folder"); }).find(": it is a folder, not a file"),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { db.Load<SceneAsset>("prefabs/pipe"); }).find(": it is not a regular file"),
            std::string::npos);
}

TEST_F(AssetErrorsTest, NamesOfAMegabyteAreReportedAsPromptlyAsShortOnes) {
  // The "did you mean" hints compare names; a broken file may hold a name of any length.
  const std::string huge(1 << 20, 'x');
  // The braces nest as a list of one object with one pair, that is "components": [{"type": huge}].
  database.SetJson("prefabs/type", nlohmann::json{{"name", "R"}, {"components", {{{"type", huge}}}}});
  EXPECT_NE(ErrorOf([&] { database.Load<Prefab>("prefabs/type"); }).find("unknown component type"),
            std::string::npos);
  // Here the long name is a key, which goes through the hint for unknown fields and not the one
  // for component types.
  database.SetJson("prefabs/key", nlohmann::json{{"name", "R"}, {huge, 1}});
  EXPECT_NE(ErrorOf([&] { database.Load<Prefab>("prefabs/key"); }).find("unknown field"), std::string::npos);
  // Short typos still get their hint.
  database.SetJson("prefabs/typo", nlohmann::json{{"name", "R"}, {"components", {{{"type", "Smaple"}}}}});
  // Makes sure that the handling of long names has not simply switched the hints off.
  EXPECT_NE(ErrorOf([&] { database.Load<Prefab>("prefabs/typo"); }).find("(known: Sample"),
            std::string::npos);
}

TEST_F(AssetErrorsTest, ARunawayNestingDepthIsAnErrorNotAStackOverflow) {
  // Built as a document and handed over directly, so the test is about the prefab loader's own
  // limit and not about parsing deeply nested text.
  nlohmann::json root{{"name", "N"}};
  nlohmann::json* node = &root;
  // Each round gives the innermost node one child and steps down into it, 5000 levels against a
  // limit of 256. The pointer stays valid because a finished level is not changed again.
  for (int i = 0; i < 5000; ++i) {
    (*node)["children"] = nlohmann::json::array({nlohmann::json{{"name", "N"}}});
    node = &(*node)["children"][0];
  }
  database.SetJson("prefabs/deep", std::move(root));
  EXPECT_NE(ErrorOf([&] { database.Load<Prefab>("prefabs/deep"); }).find("nested deeper than 256 levels"),
            std::string::npos);
}

// Reads JSON by hand, as some loaders and components do.
struct HandRead : Engine::Component {
  int value = 0;
  // Goes past the checked field readers to the raw JSON, where at() throws the JSON library's own
  // exception if "value" is missing.
  void ReadFields(FieldReader& fields) { value = fields.Json().at("value").get<int>(); }
};
// Empty, since its loader below throws before it makes one; the type only serves to select that
// loader.
struct HandAsset {};

TEST_F(AssetErrorsTest, JsonExceptionsFromHandWrittenReadersBecomeAssetErrors) {
  registry.Register<HandRead>("HandRead");
  // The component has no "value", so its reader throws.
  database.SetJson("prefabs/hand",
                   nlohmann::json::parse(R"({"name": "H", "components": [{"type": "HandRead"}]})"));
  // The library's exception knows nothing of files. The loader has to add the file and the path of
  // the component being read, so only this prefix is compared and not the library's wording.
  EXPECT_EQ(
      ErrorOf([&] { database.Load<Prefab>("prefabs/hand"); }).rfind("prefabs/hand.json: /components/0: ", 0),
      0u);
  database.RegisterLoader<HandAsset>([](const nlohmann::json& json, Engine::Assets::LoadContext&) {
    // The coin document has no such key, so this throws and the return is not reached.
    json.at("missing").get<int>();
    return std::make_shared<HandAsset>();
  });
  // A loader that fails on its own has no path to offer beyond its document, so the file name is
  // what the message must begin with.
  EXPECT_EQ(ErrorOf([&] { database.Load<HandAsset>("blobs/coin"); }).rfind("blobs/coin.json: ", 0), 0u);
}

TEST_F(AssetErrorsTest, PrefabsNeedARegistryToBeChecked) {
  // The second argument is left out, so this database has no registry. The prefab loads in an
  // earlier test with one, which leaves the missing registry as the cause.
  Engine::Assets::AssetDatabase bare(database.Root());
  EXPECT_NE(ErrorOf([&] { bare.Load<Prefab>("prefabs/window"); }).find("no component registry"),
            std::string::npos);
}

// Scenes loaded as "scenes/bad". These rows cover what differs from a prefab: a required list of
// nodes, and references that start among the top-level nodes because there is no root. Indices in
// paths count from 0, so /nodes/1/children/0 in the last row is B's first child, C.
const BadCase kBadScenes[] = {
    {"no nodes", R"({"settings": {}})", "scenes/bad.json: /", "missing required field \"nodes\""},
    {"unknown top-level key", R"({"nodes": [], "setings": {}})", "scenes/bad.json: /setings",
     "unknown field"},
    {"settings not an object", R"({"nodes": [], "settings": 3})", "scenes/bad.json: /settings",
     "expected an object"},
    {"@ alone in a scene", R"({"nodes": [{"name": "A", "components": [{"type": "Sample", "target": "@"}]}]})",
     "scenes/bad.json: /nodes/0/components/0/target", "a scene has no single root"},
    {"reference to a missing top-level node",
     R"({"nodes": [{"name": "A", "components": [{"type": "Needy", "target": "@B"}]}]})",
     "scenes/bad.json: /nodes/0/components/0/target", "no node at \"B\" among the scene's nodes"},
    {"bad field deep in a scene",
     R"({"nodes": [{"name": "A"}, {"name": "B", "children": [{"name": "C", "components": [{"type": "Sample", "flag": "yes"}]}]}]})",
     "scenes/bad.json: /nodes/1/children/0/components/0/flag",
     "expected true or false, found the string \"yes\""},
};

TEST_F(AssetErrorsTest, EveryKindOfBadSceneFailsAtLoadNamingFileAndPath) {
  for (const BadCase& c : kBadScenes) {
    SCOPED_TRACE(c.name);
    // No blob loader is needed here, as no row refers to a blob.
    Engine::Assets::AssetDatabase db(database.Root(), &registry);
    db.SetJson("scenes/bad", nlohmann::json::parse(c.json));
    const std::string message = ErrorOf([&] { db.Load<SceneAsset>("scenes/bad"); });
    // The same starts-with test as for prefabs, with the file now being the scene.
    EXPECT_EQ(message.rfind(std::string(c.where) + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

}  // namespace
