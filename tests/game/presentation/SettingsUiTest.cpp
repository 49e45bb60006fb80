/*
 * Checks the menu's open and close logic on a small menu made from JSON text, with the animator
 * evaluated by hand and no frames stepped. Build writes clips, controller and prefab under new
 * asset paths, instantiates the menu and points the fixture at it; tests then call the menu's
 * methods and read the animator's state. IsActive answers right after a click, but the animator's
 * state is read only after Settle has applied the request. The last test goes round Build and
 * loads faulty menus, expecting an error that names the asset and the field.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/loop/FrameLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/presentation/settings/SettingsUi.h"

using Packages::UI::SettingsUi;

namespace {

// A menu whose open and close clips last `openLength` and `closeLength` seconds and pose
// nothing, so the states' times are all there is to see.
struct SettingsUiTest : testing::Test {
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  // Build points these at its newest menu. Menus from earlier builds stay in the scene but are no
  // longer reached through the fixture.
  SettingsUi* menu = nullptr;
  Engine::Animator* animator = nullptr;
  Engine::Node* musicNode = nullptr;
  int builds = 0;

  // Component types and asset loaders have to be known before a prefab is loaded, so registration
  // is done here, ahead of the test body.
  SettingsUiTest() {
    Engine::RegisterUiComponents(registry);
    Engine::RegisterAnimationAssets(database, registry, behaviours);
    Game::RegisterPresentationComponents(registry);
    Game::RegisterPresentationAssetLoaders(database);
  }

  // The fields are spliced in behind "type" and its comma, so they must be comma-separated members
  // with no comma at the end. The controller path is a plain name that Build extends with its
  // number.
  static std::string Menu(const std::string& settingsFields) {
    return R"({ "name": "Menu", "components": [
        { "type": "RectTransform" },
        { "type": "Animator", "controller": "test/controller" },
        { "type": "SettingsUi", )" +
           settingsFields + R"( } ],
      "children": [
        { "name": "Sound", "components": [ { "type": "RectTransform" }, { "type": "Image", "icon": "SoundOn" },
                                           { "type": "Button" } ] },
        { "name": "Vibration", "components": [ { "type": "RectTransform" },
                                               { "type": "Image", "icon": "VibrationOn" }, { "type": "Button" } ] },
        { "name": "Music", "components": [ { "type": "RectTransform" }, { "type": "Image", "icon": "MusicOn" },
                                           { "type": "Button" } ] } ] })";
  }
  // "@Sound:Image" refers to the Image component on the child "Sound". The two clip paths are
  // plain names that Build extends with its number. No comma follows, as these fields come last.
  static constexpr const char* kFields = R"(
      "soundButtonInfo": { "image": "@Sound:Image", "button": "@Sound:Button",
                           "icons": { "on": "SoundOn", "off": "SoundOff" } },
      "vibrationButtonInfo": { "image": "@Vibration:Image", "button": "@Vibration:Button",
                               "icons": { "on": "VibrationOn", "off": "VibrationOff" } },
      "openClip": "test/open", "closeClip": "test/close")";
  // Ends in a comma because it is placed in front of kFields.
  static constexpr const char* kMusicField = R"(
      "musicButtonInfo": { "image": "@Music:Image", "button": "@Music:Button",
                           "icons": { "on": "MusicOn", "off": "MusicOff" } }, )";

  // Each build its own asset paths: loaded assets are cached by path.
  // The menu always has a "Music" child; `withMusic` decides whether SettingsUi is told of it.
  void Build(float openLength, float closeLength, bool withMusic = false) {
    // The first build gets "0", so its clips are "test/open0" and "test/close0", and the next one
    // gets "1". With repeated paths a second build would be handed the first one's clips, whatever
    // lengths it asked for.
    const std::string id = std::to_string(builds++);
    database.SetJson("test/open" + id, nlohmann::json{{"length", openLength}});
    database.SetJson("test/close" + id, nlohmann::json{{"length", closeLength}});
    // The raw string is closed and reopened around the number, giving "test/open0" in the first
    // build. "Closed" is the entry state and has no clip, so a new menu starts with nothing
    // playing that could be reversed.
    database.SetJson("test/controller" + id, nlohmann::json::parse(R"({ "entry": "Closed", "states": [
        { "name": "Closed" },
        { "name": "OpenSettings", "clip": "test/open)" + id + R"(" },
        { "name": "CloseSettings", "clip": "test/close)" + id + R"(" } ] })"));
    std::string fields = std::string(withMusic ? kMusicField : "") + kFields;
    // 9 and 10 are the lengths of "test/open" and "test/close". Only the first match is replaced,
    // which is enough because each path occurs once in the fields.
    fields.replace(fields.find("test/open"), 9, "test/open" + id);
    fields.replace(fields.find("test/close"), 10, "test/close" + id);
    std::string menuJson = Menu(fields);
    // 15 is the length of "test/controller", which occurs once in the menu text.
    menuJson.replace(menuJson.find("test/controller"), 15, "test/controller" + id);
    database.SetJson("test/menu" + id, nlohmann::json::parse(menuJson));
    Engine::Node& node =
        database.Load<Engine::Assets::Prefab>("test/menu" + id)->Instantiate(scene, registry);
    menu = node.Get<SettingsUi>();
    animator = node.Get<Engine::Animator>();
    musicNode = node.FindChild("Music");
  }
  // Applies the requests of this frame, as the frame's animation stage would.
  void Settle() { animator->Evaluate(0.0f); }
  // Settle evaluates with a time step of zero, so the state stands at exactly the normalized time
  // asked for.
  void PlayAt(const char* state, float normalizedTime) {
    animator->Play(state, 0, normalizedTime);
    Settle();
  }
  Engine::AnimatorStateInfo State() const { return animator->GetCurrentStateInfo(0); }
};

// The seconds played are the normalized time multiplied by the running clip's length. The 2 s clip
// at 0.25 has played 0.5 s, so the other state starts at 1 - 0.5 = 0.5. A clip at 1.4 would give
// -0.4, and the expected start is 0. The state being started lasts 1 s in each case, so its start
// is the same number in seconds and as a fraction.
TEST_F(SettingsUiTest, ClickMidAnimationReversesFromOneMinusTheSecondsPlayed) {
  struct Case {
    const char* name;
    float openLength, closeLength;
    const char* playing;
    float normalizedTime;
    const char* expectedState;
    float expectedStart;
  };
  const Case cases[] = {
      {"1 s open at 0.25", 1.0f, 1.0f, "OpenSettings", 0.25f, "CloseSettings", 0.75f},
      {"2 s open at 0.25", 2.0f, 1.0f, "OpenSettings", 0.25f, "CloseSettings", 0.5f},
      {"open long finished", 1.0f, 1.0f, "OpenSettings", 1.4f, "CloseSettings", 0.0f},
      {"1 s close at 0.4", 1.0f, 1.0f, "CloseSettings", 0.4f, "OpenSettings", 0.6f},
      {"0.5 s close at 0.5", 1.0f, 0.5f, "CloseSettings", 0.5f, "OpenSettings", 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.openLength, c.closeLength);
    const bool opening = std::string(c.expectedState) == "OpenSettings";
    // A new menu counts as closed and a click toggles it, so the closing cases need one click
    // beforehand to make it count as open.
    if (!opening) {
      menu->SettingsClick();  // opened
      Settle();
    }
    // Replaces whatever the click above started, so the state and time under test come from the
    // case alone.
    PlayAt(c.playing, c.normalizedTime);
    menu->SettingsClick();
    // Checked before Settle: the flag follows the click itself and does not wait for the animator.
    EXPECT_EQ(menu->IsActive(), opening);
    Settle();
    // The name includes the layer, the same full path that the menu's hashes are made from.
    EXPECT_TRUE(State().IsName(std::string("Base Layer.") + c.expectedState));
    EXPECT_NEAR(State().normalizedTime, c.expectedStart, 1e-5f);
  }
}

TEST_F(SettingsUiTest, ClickWhileNeitherStatePlaysOpensFromTheStartOrClosesAtTheEnd) {
  Build(1.0f, 1.0f);
  // The animator is in "Closed", so there is no played time to take from one, and opening begins
  // at 0.
  menu->SettingsClick();
  Settle();
  EXPECT_TRUE(menu->IsActive());
  EXPECT_EQ(State().fullPathHash, menu->openSettingsHash);
  EXPECT_FLOAT_EQ(State().normalizedTime, 0.0f);

  PlayAt("Closed", 0.0f);  // something else plays while the menu counts as open
  menu->SettingsClick();
  Settle();
  EXPECT_FALSE(menu->IsActive());
  EXPECT_EQ(State().fullPathHash, menu->closeSettingsHash);
  // Closing begins at its end when there is no opening to reverse, so the menu takes its closed
  // pose without playing the clip.
  EXPECT_FLOAT_EQ(State().normalizedTime, 1.0f);
}

TEST_F(SettingsUiTest, ClipsAreFoundByStatePathHash) {
  // Different lengths show which of the two clips a lookup returned.
  Build(2.0f, 0.5f);
  EXPECT_EQ(menu->openSettingsHash, Engine::StringToHash("Base Layer.OpenSettings"));
  ASSERT_TRUE(menu->GetClipFromHash(menu->openSettingsHash));
  EXPECT_FLOAT_EQ(menu->GetClipFromHash(menu->openSettingsHash)->length, 2.0f);
  EXPECT_FLOAT_EQ(menu->GetClipFromHash(menu->closeSettingsHash)->length, 0.5f);
  // A state without a clip gives null, so a caller has to check before it reads the length.
  EXPECT_EQ(menu->GetClipFromHash(Engine::StringToHash("Base Layer.Closed")), nullptr);
  EXPECT_FLOAT_EQ(menu->GetCurrentAnimatorTime(*animator, 0), 0.0f);  // in "Closed"
  PlayAt("OpenSettings", 0.5f);
  // The time is in seconds, not a fraction: 0.5 of the 2 s clip is 1.0. In "Closed", which has no
  // clip, it was 0.
  EXPECT_FLOAT_EQ(menu->GetCurrentAnimatorTime(*animator, 0), 1.0f);
}

TEST_F(SettingsUiTest, ToGameLocksTheSwitchesAndToMenuClosesAtOnce) {
  // Without its record the music switch is none of the menu's: it keeps taking taps and
  // stays shown.
  for (bool withMusic : {false, true}) {
    SCOPED_TRACE(withMusic ? "with music" : "without music");
    // The second pass adds another menu to the same scene, and the checks follow the fixture's
    // pointers to the new one.
    Build(1.0f, 1.0f, withMusic);
    Engine::Button& music = *musicNode->Get<Engine::Button>();
    // Without its record the menu holds no pointer to the music button, although the child exists.
    // That is why the button is fetched from the node.
    EXPECT_EQ(menu->MusicButtonInfo().Button, withMusic ? &music : nullptr);
    menu->ToGame();
    EXPECT_FALSE(menu->SoundButtonInfo().Button->IsInteractable());
    EXPECT_FALSE(menu->VibrationButtonInfo().Button->IsInteractable());
    EXPECT_EQ(music.IsInteractable(), !withMusic);
    menu->ActivateButtons(true);
    EXPECT_TRUE(menu->SoundButtonInfo().Button->IsInteractable());
    EXPECT_TRUE(menu->VibrationButtonInfo().Button->IsInteractable());
    // True on both passes: with the record the button was locked and is now released, and without
    // it the button was never locked.
    EXPECT_TRUE(music.IsInteractable());

    menu->SettingsClick();
    // Puts the menu in its fully open state, so that ToMenu has something to close.
    PlayAt("OpenSettings", 1.0f);
    menu->ToMenu();
    EXPECT_FALSE(menu->IsActive());
    // Checked before Settle: ToMenu hides the nodes itself and does not leave it to the close
    // animation.
    EXPECT_FALSE(menu->SoundButtonInfo().Image->GetNode().ActiveSelf());
    EXPECT_FALSE(menu->VibrationButtonInfo().Image->GetNode().ActiveSelf());
    EXPECT_EQ(musicNode->ActiveSelf(), !withMusic);
    Settle();
    EXPECT_EQ(State().fullPathHash, menu->closeSettingsHash);  // held at its closed end
    // The next click opens from the start again.
    menu->SettingsClick();
    Settle();
    EXPECT_EQ(State().fullPathHash, menu->openSettingsHash);
    // This agrees with the reversal rule: the 1 s close clip stands at its end, so 1 - 1 = 0.
    EXPECT_FLOAT_EQ(State().normalizedTime, 0.0f);
  }
}

// After each of the first three calls the other icons are checked too, so an update that reached
// the wrong record would show up. The second half switches them back on, which proves that the
// "on" icons are used as well as the "off" ones.
TEST_F(SettingsUiTest, SwitchIconsFollowTheirValues) {
  Build(1.0f, 1.0f, true);
  Engine::Image& sound = *menu->SoundButtonInfo().Image;
  Engine::Image& vibration = *menu->VibrationButtonInfo().Image;
  Engine::Image& music = *menu->MusicButtonInfo().Image;
  menu->UpdateSound(false);
  EXPECT_EQ(sound.icon, Engine::ImageIcon::SoundOff);
  EXPECT_EQ(vibration.icon, Engine::ImageIcon::VibrationOn);
  EXPECT_EQ(music.icon, Engine::ImageIcon::MusicOn);
  menu->UpdateTaptic(false);
  EXPECT_EQ(vibration.icon, Engine::ImageIcon::VibrationOff);
  EXPECT_EQ(music.icon, Engine::ImageIcon::MusicOn);
  menu->UpdateMusic(false);
  EXPECT_EQ(music.icon, Engine::ImageIcon::MusicOff);
  EXPECT_EQ(sound.icon, Engine::ImageIcon::SoundOff);
  menu->UpdateSound(true);
  menu->UpdateTaptic(true);
  menu->UpdateMusic(true);
  EXPECT_EQ(sound.icon, Engine::ImageIcon::SoundOn);
  EXPECT_EQ(vibration.icon, Engine::ImageIcon::VibrationOn);
  EXPECT_EQ(music.icon, Engine::ImageIcon::MusicOn);
}

TEST_F(SettingsUiTest, WithoutTheMusicRecordTheMusicSwitchIsLeftAlone) {
  Build(1.0f, 1.0f);
  EXPECT_EQ(menu->MusicButtonInfo().Image, nullptr);
  // The menu has no music image here, so this call has to do nothing instead of following a null
  // pointer.
  menu->UpdateMusic(false);
  // Read through the node, since the menu has no pointer to this image.
  EXPECT_EQ(musicNode->Get<Engine::Image>()->icon, Engine::ImageIcon::MusicOn);
  EXPECT_EQ(menu->SoundButtonInfo().Image->icon, Engine::ImageIcon::SoundOn);
  EXPECT_EQ(menu->VibrationButtonInfo().Image->icon, Engine::ImageIcon::VibrationOn);
}

TEST_F(SettingsUiTest, BadMenusAreRefusedAtLoad) {
  // These assets are valid and carry the unnumbered names that Menu's text uses, so the only thing
  // wrong in a case is the field it is about.
  database.SetJson("test/open", nlohmann::json{{"length", 1.0}});
  database.SetJson("test/close", nlohmann::json{{"length", 1.0}});
  database.SetJson("test/controller", nlohmann::json::parse(R"({ "states": [ { "name": "Closed" } ] })"));
  struct Case {
    const char* name;
    std::string fields;
    const char* expected;
  };
  // This piece and the next end in a comma, so more fields have to follow them.
  const std::string sound = R"("soundButtonInfo": { "image": "@Sound:Image", "button": "@Sound:Button",
                               "icons": { "on": "SoundOn", "off": "SoundOff" } }, )";
  const std::string vibration = R"("vibrationButtonInfo": { "image": "@Vibration:Image",
      "button": "@Vibration:Button", "icons": { "on": "VibrationOn", "off": "VibrationOff" } }, )";
  // The last member is text the error has to contain: the field's name or its JSON path, down to
  // the entry in question where one value is wrong, as in "/soundButtonInfo/icons/on".
  const Case cases[] = {
      {"no close clip", sound + vibration + R"("openClip": "test/open")", "closeClip"},
      {"unknown icon",
       R"("soundButtonInfo": { "image": "@Sound:Image", "button": "@Sound:Button",
           "icons": { "on": "Loud", "off": "SoundOff" } }, )" +
           vibration + R"("openClip": "test/open", "closeClip": "test/close")",
       "/soundButtonInfo/icons/on"},
      {"image is not an image",
       sound +
           R"("vibrationButtonInfo": { "image": "@Vibration:Button", "button": "@Vibration:Button",
           "icons": { "on": "VibrationOn", "off": "VibrationOff" } }, "openClip": "test/open", "closeClip": "test/close")",
       "/vibrationButtonInfo/image"},
      {"unknown music icon",
       sound + vibration +
           R"("musicButtonInfo": { "image": "@Music:Image", "button": "@Music:Button",
           "icons": { "on": "MusicOn", "off": "Quiet" } }, "openClip": "test/open", "closeClip": "test/close")",
       "/musicButtonInfo/icons/off"},
      {"music without its button",
       sound + vibration +
           R"("musicButtonInfo": { "image": "@Music:Image", "icons": { "on": "MusicOn", "off": "MusicOff" } },
           "openClip": "test/open", "closeClip": "test/close")",
       "/musicButtonInfo"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new path for each case, since assets are cached by path.
    const std::string path = "test/bad" + std::to_string(index++);
    database.SetJson(path, nlohmann::json::parse(Menu(c.fields)));
    try {
      database.Load<Engine::Assets::Prefab>(path);
      // Reached only if the load did not throw. It records a failure and the loop goes on to the
      // next case.
      ADD_FAILURE() << "loaded";
    } catch (const Engine::Assets::AssetError& error) {
      // The message has to lead to both the asset and the field, so both are looked for.
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

}  // namespace
