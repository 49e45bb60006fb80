/*
 * Drives a press button through touch, release, exit, lock and hiding, and checks both its events
 * and the movement of its face. The fixture builds the button from JSON: the parent node carries
 * the PressButton, and its child Face is what the two animations move. Tests call the pointer
 * handlers directly, then step frames and read the face's anchored position, while two counters
 * record how often the down and up handlers fired. The last test loads faulty animation and button
 * documents and expects them to be refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/presentation/settings/PressAnimation.h"
#include "game/presentation/settings/PressButton.h"

using Packages::UI::Button::Scripts::PressAnimation;
using Packages::UI::Button::Scripts::PressButton;

namespace {

struct PressButtonTest : testing::Test {
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::PointerEventData pointer;
  PressButton* button = nullptr;
  Engine::RectTransform* face = nullptr;
  int downs = 0;
  int ups = 0;

  PressButtonTest() {
    Engine::RegisterUiComponents(registry);
    Game::RegisterPresentationComponents(registry);
    Game::RegisterPresentationAssetLoaders(database);
    // Sinks 8 reference pixels in 0.1 s, rises in 0.1 s.
    database.SetJson("test/down", nlohmann::json::parse(R"({ "endValue": -8, "speed": 80 })"));
    // Speed is in pixels per second, so the 8 pixels of travel take 8 / 80 = 0.1 s in either
    // direction.
    database.SetJson("test/up", nlohmann::json::parse(R"({ "endValue": 0, "speed": 80 })"));
    database.SetJson("test/button", nlohmann::json::parse(R"({ "name": "Play",
      "components": [ { "type": "RectTransform", "sizeDelta": [120, 60] },
        { "type": "PressButton", "button": "@Face:RectTransform",
          "downAnimation": "test/down", "upAnimation": "test/up" } ],
      "children": [ { "name": "Face", "components": [ { "type": "RectTransform" } ] } ] })"));
    // The prefab refers to both animations by path, so their documents have to be in the database
    // before this load.
    Engine::Node& node = database.Load<Engine::Assets::Prefab>("test/button")->Instantiate(scene, registry);
    button = node.Get<PressButton>();
    face = node.FindChild("Face")->Get<Engine::RectTransform>();
    button->downHandler.Subscribe([this] { ++downs; });
    button->upHandler.Subscribe([this] { ++ups; });
  }

  float FaceY() const { return face->AnchoredPosition().y; }
  // A frame of 0.025 s moves the face 80 * 0.025 = 2 pixels, so four frames cover the full travel
  // and six leave time to spare.
  void Frames(int count) { loop.Run(count, 0.025f); }
};

TEST_F(PressButtonTest, SinksOnTouchAndRisesOnReleaseAtItsSpeed) {
  button->OnPointerDown(pointer);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(downs, 1);
  Frames(2);  // 0.05 s of 0.1 s
  EXPECT_NEAR(FaceY(), -4.0f, 1e-3f);
  // Six frames in all would carry the face 12 pixels at this speed, so the check also proves that
  // it stops at -8.
  Frames(4);
  EXPECT_FLOAT_EQ(FaceY(), -8.0f);

  button->OnPointerUp(pointer);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(ups, 1);
  Frames(6);
  EXPECT_FLOAT_EQ(FaceY(), 0.0f);
}

TEST_F(PressButtonTest, ExitWhilePressedRaisesItOnceAndTheLaterReleaseDoesNothing) {
  button->OnPointerExit(pointer);  // not pressed: nothing
  EXPECT_EQ(ups, 0);
  button->OnPointerDown(pointer);
  Frames(6);
  button->OnPointerExit(pointer);
  // The exit has already ended the press, so this release finds nothing to end and the count stays
  // at one.
  button->OnPointerUp(pointer);
  EXPECT_EQ(ups, 1);
  Frames(6);
  EXPECT_FLOAT_EQ(FaceY(), 0.0f);
}

TEST_F(PressButtonTest, QuickTapEndsRaisedEvenThoughTheSinkWasStillRunning) {
  button->OnPointerDown(pointer);
  // One frame takes the face only 2 pixels down, so the release comes in the middle of the sink.
  // The ten frames that follow are enough for an old sink, had it kept running, to pull the face
  // down again.
  Frames(1);
  button->OnPointerUp(pointer);
  Frames(10);
  EXPECT_FLOAT_EQ(FaceY(), 0.0f);
}

TEST_F(PressButtonTest, LockedButtonIgnoresPressesAndALockedReleaseWaitsForUnlock) {
  button->Lock();
  button->OnPointerDown(pointer);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(downs, 0);
  button->Unlock();

  button->OnPointerDown(pointer);
  // Locked only after the press was taken, so it is the release that gets ignored: the button
  // stays pressed and upHandler is silent.
  button->Lock();
  button->OnPointerUp(pointer);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(ups, 0);
  // Long enough for a full rise, so a face still at -8 means that none was started.
  Frames(6);
  EXPECT_FLOAT_EQ(FaceY(), -8.0f);  // still down

  button->Unlock();
  // The ignored release left the press open, so once unlocked the button can still end it, here by
  // an exit, with a single up event.
  button->OnPointerExit(pointer);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(ups, 1);
}

TEST_F(PressButtonTest, ShownAgainItsFaceIsAtRestAndAHeldPressStillEndsWithItsRelease) {
  button->OnPointerDown(pointer);
  // Two frames put the face at -4, half way down, so the button is hidden while its sink is
  // running.
  Frames(2);
  button->GetNode().SetActive(false);
  Frames(1);
  button->GetNode().SetActive(true);
  EXPECT_EQ(face->AnchoredPosition(), glm::vec2(0.0f));
  Frames(6);  // the sink that was running does not come back
  EXPECT_EQ(face->AnchoredPosition(), glm::vec2(0.0f));

  // The finger never left: the press is still held, and its release is heard.
  EXPECT_TRUE(button->IsPressed());
  button->OnPointerUp(pointer);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(ups, 1);
}

TEST_F(PressButtonTest, FaceAnchoredAwayFromItsParentsPivotMovesInAnchoredPixels) {
  face->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});  // 30 px above the parent's pivot
  face->SetAnchoredPosition({5.0f, 0.0f});
  button->OnPointerDown(pointer);
  Frames(6);
  // Only y is animated, so x keeps its 5. Mixing up the local and the anchored position would show
  // as an error of 30 pixels in y.
  EXPECT_EQ(face->AnchoredPosition(), glm::vec2(5.0f, -8.0f));
}

TEST_F(PressButtonTest, BadAnimationsAndMissingFieldsAreRefusedAtLoad) {
  struct Case {
    const char* path;
    const char* json;
    const char* expected;
  };
  // A speed of 0 could never reach the end value. The second case leaves the field out altogether,
  // which must be refused too and not filled with a default.
  const Case cases[] = {
      {"test/still", R"({ "endValue": -8, "speed": 0 })", "/speed"},
      {"test/nospeed", R"({ "endValue": -8 })", "speed"},
  };
  for (const Case& c : cases) {
    database.SetJson(c.path, nlohmann::json::parse(c.json));
    try {
      database.Load<PressAnimation>(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const Engine::Assets::AssetError& error) {
      // The message has to name both the document and the field, so that a broken asset can be
      // found from the error alone.
      EXPECT_NE(std::string(error.what()).find(c.path), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
  // Everything but the "button" reference is present and both animations are valid, so the missing
  // face is the one reason left for the refusal.
  database.SetJson("test/noface", nlohmann::json::parse(R"({ "name": "B", "components": [
      { "type": "RectTransform" },
      { "type": "PressButton", "downAnimation": "test/down", "upAnimation": "test/up" } ] })"));
  EXPECT_THROW(database.Load<Engine::Assets::Prefab>("test/noface"), Engine::Assets::AssetError);
}

}  // namespace
