#include "engine/assets/AssetDatabase.h"

#include "AssetsFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Node.h"

namespace {

using namespace AssetTest;
using Engine::Assets::AssetDatabase;

using AssetDatabaseTest = AssetsFixture;

TEST_F(AssetDatabaseTest, JsonIsReadOnceAndPathsWorkWithOrWithoutTheExtension) {
  const nlohmann::json& first = database.LoadJson("blobs/coin");
  // Comparing addresses shows that all spellings lead to one cached document.
  EXPECT_EQ(&database.LoadJson("blobs/coin.json"), &first);
  EXPECT_EQ(&database.LoadJson("./blobs/coin"), &first);
  EXPECT_EQ(first.at("value"), 5);
  EXPECT_TRUE(database.Exists("blobs/coin"));
  EXPECT_FALSE(database.Exists("blobs/none"));
  EXPECT_EQ(AssetDatabase::FileName("prefabs/police"), "prefabs/police.json");
  EXPECT_EQ(database.FilePath("prefabs/police"), database.Root() / "prefabs/police.json");
}

TEST_F(AssetDatabaseTest, GivenDocumentsStandInForFiles) {
  database.SetJson("blobs/given", nlohmann::json{{"value", 9}});
  EXPECT_TRUE(database.Exists("blobs/given"));
  EXPECT_EQ(database.Load<Blob>("blobs/given")->value, 9);
}

TEST_F(AssetDatabaseTest, AForgottenAssetIsMadeAgainFromItsDocumentNextTime) {
  database.SetJson("blobs/edited", nlohmann::json{{"value", 1}});
  const std::shared_ptr<const Blob> before = database.Load<Blob>("blobs/edited");
  database.Forget("blobs/edited.json");
  // Get only looks at what is loaded, so null means the asset is gone from the cache.
  EXPECT_EQ(database.Get<Blob>("blobs/edited"), nullptr);
  EXPECT_FALSE(database.Exists("blobs/edited"));  // a given document is forgotten with it
  database.SetJson("blobs/edited", nlohmann::json{{"value", 2}});
  EXPECT_EQ(database.Load<Blob>("blobs/edited")->value, 2);
  EXPECT_EQ(before->value, 1);  // the holder keeps what it had

  // A file-backed asset is read from disk again.
  const std::shared_ptr<const Blob> coin = database.Load<Blob>("blobs/coin");
  const int loads = Blob::loads;
  database.Forget("blobs/coin");
  // The old coin is still held here, so a new object cannot happen to reuse its address.
  EXPECT_NE(database.Load<Blob>("blobs/coin"), coin);
  EXPECT_EQ(Blob::loads, loads + 1);
}

TEST_F(AssetDatabaseTest, ADocumentReadOnlyToMakeAnAssetIsLetGoUnlessTheAssetSharesIt) {
  // A blob copies its value: its parsed file goes, the asset stays cached and its path known.
  const std::shared_ptr<const Blob> coin = database.Load<Blob>("blobs/coin");
  EXPECT_EQ(database.DocumentsHeld(), 0u);
  EXPECT_EQ(database.Load<Blob>("blobs/coin"), coin);
  EXPECT_EQ(Blob::loads, 1);
  EXPECT_TRUE(database.Exists("blobs/coin"));
  // Asked for itself, the document is read again and kept.
  EXPECT_EQ(database.LoadJson("blobs/coin").at("value"), 5);
  EXPECT_EQ(database.DocumentsHeld(), 1u);
  database.Forget("blobs/coin");

  // A prefab's components point into its document: that one stays; the blob it names goes.
  const auto window = database.Load<Engine::Assets::Prefab>("prefabs/window");
  EXPECT_EQ(database.DocumentsHeld(), 1u);
  Engine::Node& node = window->Instantiate(scene, registry);
  EXPECT_NE(node.GetInChildren<Marker>(), nullptr);

  // Given documents and those read by LoadJson first have no reason to go.
  database.SetJson("blobs/given", nlohmann::json{{"value", 9}});
  EXPECT_EQ(database.Load<Blob>("blobs/given")->value, 9);
  database.Forget("prefabs/window");
  database.Forget("blobs/coin");
  const nlohmann::json& read = database.LoadJson("blobs/coin");
  const int loads = Blob::loads;
  database.Load<Blob>("blobs/coin");
  EXPECT_EQ(Blob::loads, loads + 1);
  EXPECT_EQ(&database.LoadJson("blobs/coin"), &read);
  EXPECT_EQ(database.DocumentsHeld(), 2u);
}

TEST_F(AssetDatabaseTest, UnknownComponentTypesSuggestTheClosestNames) {
  EXPECT_TRUE(registry.Has("Sample"));
  EXPECT_FALSE(registry.Has("sample"));
  // The limit cuts the list, and the dots show that more names exist; a limit above the number of
  // names gives them all.
  EXPECT_EQ(registry.ClosestNames("Markr", 2), "Marker, Needy, ...");
  EXPECT_EQ(registry.ClosestNames("Markr", 10), "Marker, Needy, Plain, Sample");
  EXPECT_EQ(registry.Names(), (std::vector<std::string>{"Marker", "Needy", "Plain", "Sample"}));
}

}  // namespace
