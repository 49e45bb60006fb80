/*
 * Drives the shipped settings menu with queued pointer events and checks what it shows and what it
 * saves. Start builds the audio and options controllers, then the menu prefab under a canvas, and
 * runs one frame. A tap goes through the input queue and the UI system to a button; the test then
 * reads the result from the nodes, the controllers and the saved record. The store and the input
 * queue are reached statically, so SetUp prepares them and TearDown releases them. A test that
 * needs a particular save writes it before calling Start.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/BehaviourRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/DataSaver.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/OptionsController.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/presentation/settings/PressButton.h"
#include "game/presentation/settings/SettingsUi.h"

using Controllers::AudioController;
using Controllers::OptionsController;
using Packages::UI::SettingsUi;

namespace {

// The shipped settings menu on a 540 x 960 screen beside an AudioController with its own
// save file, tapped through the UI like a player would.
struct SettingsMenuTest : testing::Test {
  // The process id and the test's name keep the folders apart when several tests run at the same
  // time.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("rappel-settings-" + std::to_string(::getpid()) + "-" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  // DataSaver gets only a raw pointer to this store, so TearDown takes the pointer back before the
  // fixture destroys the store.
  std::unique_ptr<Engine::KeyValueStore> store;
  Engine::Services::RecordingHaptics haptics;
  Engine::BehaviourRegistry behaviours;
  Engine::Assets::ComponentRegistry registry;
  Engine::Assets::AssetDatabase database{RAPPEL_SOURCE_DIR "/assets", &registry};
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  AudioController* audio = nullptr;
  OptionsController* options = nullptr;
  Engine::Node* menuNode = nullptr;
  SettingsUi* menu = nullptr;

  void SetUp() override {
    // Clears whatever an interrupted run may have left under the same name, so the test begins
    // without a save.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    store = std::make_unique<Engine::KeyValueStore>(folder / "save.json");
    Others::DataSaver::SetStore(store.get());
    Engine::Input::Reset();
    Engine::RegisterUiComponents(registry);
    Engine::RegisterAnimationAssets(database, registry, behaviours);
    Game::RegisterPresentationComponents(registry);
    Game::RegisterPresentationAssetLoaders(database);
    // The screen size is fixed before the menu is built, because taps and rectangles are worked
    // out in its pixels.
    scene.GetOrAddSystem<Engine::UiSystem>().SetScreenSize({540.0f, 960.0f});
  }
  void TearDown() override {
    Engine::Input::Reset();
    Others::DataSaver::SetStore(nullptr);
    std::filesystem::remove_all(folder);
  }

  // Start-up: the controller is initialized (by the container) before the menu's Start.
  void Start(const char* prefab = "prefabs/ui/settings_menu") {
    audio = &scene.CreateNode("Audio").AddComponent<AudioController>();
    audio->SetHaptics(&haptics);
    audio->Initialize();
    options = &audio->GetNode().AddComponent<OptionsController>();
    options->SetAudioController(audio);
    // The options come after the audio controller: with no strength saved, vibration follows that
    // controller's on/off switch.
    options->Initialize();
    Engine::Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    menuNode = &database.Load<Engine::Assets::Prefab>(prefab)->Instantiate(scene, registry, &canvas);
    menu = menuNode->Get<SettingsUi>();
    // This one frame runs the menu's Start, after which the icons and texts show the saved values.
    loop.Step(1.0f / 60.0f);
  }
  // The path is relative to the menu's root and must exist, as the result is dereferenced straight
  // away.
  Engine::Node& Child(const char* path) const { return *menuNode->FindChild(path); }
  Engine::Image& Icon(const char* path) const { return *Child(path).Get<Engine::Image>(); }
  // The centre of a node's rectangle in screen pixels.
  glm::vec2 Centre(const char* path) const {
    glm::vec2 corners[4];
    Child(path).Get<Engine::RectTransform>()->ScreenCorners(corners);
    // Corners 0 and 2 lie opposite each other, so their average is the centre.
    return (corners[0] + corners[2]) * 0.5f;
  }
  // The centre is taken once, before the press, so press and release hit the same point even if
  // the node moves in between.
  void Tap(const char* path) { TapAt(Centre(path)); }
  // Press and release get a frame each, so a tap also moves running animations on by 1/30 s.
  void TapAt(glm::vec2 at) {
    Engine::Input::Queue(Engine::InputEvent::Pointer(Engine::InputEvent::Type::PointerDown, at));
    loop.Step(1.0f / 60.0f);
    Engine::Input::Queue(Engine::InputEvent::Pointer(Engine::InputEvent::Type::PointerUp, at));
    loop.Step(1.0f / 60.0f);
  }
  // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.5 s is 30 frames, and 0.1 s
  // stays 6 even if the product falls just short.
  void Wait(float seconds) { loop.Run(static_cast<int>(seconds * 60.0f + 0.5f), 1.0f / 60.0f); }
  static constexpr const char* kPanelParts[] = {"Panel", "Rows"};
  std::string Choice(const char* row) const {
    return Child((std::string("Rows/") + row + "/Value").c_str()).Get<Engine::Text>()->text;
  }
  // Not the opposite of SwitchesHidden: with one part on and the other off, both return false, so
  // a half-open menu fails either check.
  bool SwitchesShown() const {
    for (const char* part : kPanelParts)
      if (!Child(part).ActiveSelf()) return false;
    return true;
  }
  bool SwitchesHidden() const {
    for (const char* part : kPanelParts)
      if (Child(part).ActiveSelf()) return false;
    return true;
  }
  // Screen rectangle of a node: min and max corners in pixels.
  std::pair<glm::vec2, glm::vec2> ScreenRect(const char* path) const {
    glm::vec2 corners[4];
    Child(path).Get<Engine::RectTransform>()->ScreenCorners(corners);
    // Taking the minimum and maximum over all four corners makes the result independent of their
    // order.
    glm::vec2 min = corners[0], max = corners[0];
    for (const glm::vec2& c : corners) {
      min = glm::min(min, c);
      max = glm::max(max, c);
    }
    return {min, max};
  }
};

TEST_F(SettingsMenuTest, GearOpensAndClosesTheMenu) {
  Start();
  EXPECT_TRUE(SwitchesHidden());
  Tap("Gear");
  // The state flips with the tap, while the panel still needs time to open; hence the wait before
  // its parts are checked.
  EXPECT_TRUE(menu->IsActive());
  Wait(0.5f);
  EXPECT_TRUE(SwitchesShown());
  EXPECT_EQ(Child("Rows/Sound").LocalScale(), glm::vec3(1.0f));
  EXPECT_EQ(Child("Gear/Face").Get<Engine::RectTransform>()->AnchoredPosition(), glm::vec2(0.0f));  // risen

  Tap("Gear");
  EXPECT_FALSE(menu->IsActive());
  Wait(0.5f);
  EXPECT_TRUE(SwitchesHidden());
}

// Beside the open menu a tap closes it and goes nowhere else; while it closes, a tap there
// neither opens it again nor reaches what is under it; once closed, nothing covers the screen.
TEST_F(SettingsMenuTest, ATapBesideTheOpenMenuClosesIt) {
  Start();
  auto* ui = scene.FindSystem<Engine::UiSystem>();
  // Screen y grows upwards, so 150 is near the bottom of the 960 pixels.
  const glm::vec2 beside{400.0f, 150.0f};  // below the panel
  EXPECT_EQ(ui->HitTest(beside), nullptr) << "the closed menu covers nothing";

  Tap("Gear");
  Wait(0.5f);
  // The backdrop is what catches the tap, which is why nothing underneath receives it.
  EXPECT_EQ(ui->HitTest(beside), &Child("Backdrop"));
  EXPECT_GT(Child("Backdrop").Get<Engine::Image>()->color.a, 0.0f) << "the screen behind is dimmed";
  Tap("Rows/Sound");  // on the panel: a switch, the menu stays open
  EXPECT_TRUE(menu->IsActive());

  TapAt(beside);
  EXPECT_FALSE(menu->IsActive());
  TapAt(beside);  // mid-closing
  EXPECT_FALSE(menu->IsActive());
  Wait(0.5f);
  EXPECT_TRUE(SwitchesHidden());
  EXPECT_EQ(ui->HitTest(beside), nullptr);
}

TEST_F(SettingsMenuTest, GearTappedAgainMidOpeningClosesFromWhereItWas) {
  Start();
  Tap("Gear");
  Wait(0.1f);
  // Read after the tap's two frames and six more, while the panel is still growing; the two checks
  // below confirm that.
  const float scale = Child("Panel").LocalScale().y;
  EXPECT_GT(scale, 0.0f);
  EXPECT_LT(scale, 1.0f);
  Tap("Gear");
  // No jump: the panel closes from about the height it had.
  EXPECT_NEAR(Child("Panel").LocalScale().y, scale, 0.2f);
  Wait(0.5f);
  EXPECT_TRUE(SwitchesHidden());
}

TEST_F(SettingsMenuTest, IconsShowTheSavedSwitchesAndTapsFlipAndSaveThem) {
  // The arguments are sound, vibration and music. No options record is saved, so the vibration
  // that is on here shows up as FULL.
  Others::DataSaver::Save(AudioController::Info(false, true, false));  // sound and music off
  Start();
  EXPECT_EQ(Icon("Rows/Sound").icon, Engine::ImageIcon::SoundOff);
  EXPECT_EQ(Choice("Vibration"), "FULL");
  EXPECT_EQ(Icon("Rows/Music").icon, Engine::ImageIcon::MusicOff);

  Tap("Gear");
  Wait(0.5f);
  Tap("Rows/Sound");
  EXPECT_TRUE(audio->GetInfo().SoundOn);
  EXPECT_EQ(Icon("Rows/Sound").icon, Engine::ImageIcon::SoundOn);
  // The vibration row steps down in strength; off also switches the old on/off record off.
  Tap("Rows/Vibration");
  EXPECT_EQ(Choice("Vibration"), "LIGHT");
  EXPECT_TRUE(audio->GetInfo().TapticOn);
  Tap("Rows/Vibration");
  EXPECT_EQ(Choice("Vibration"), "OFF");
  EXPECT_FALSE(audio->GetInfo().TapticOn);
  // The record is saved whole: the sound switched on earlier is still there after the vibration
  // went off.
  EXPECT_EQ(Others::DataSaver::Get<AudioController::Info>(), AudioController::Info(true, false, false));
  Tap("Rows/Music");
  EXPECT_TRUE(audio->GetInfo().MusicOn);
  EXPECT_EQ(Icon("Rows/Music").icon, Engine::ImageIcon::MusicOn);
  EXPECT_EQ(Others::DataSaver::Get<AudioController::Info>(), AudioController::Info(true, false, true));
  Tap("Rows/Music");
  EXPECT_EQ(Icon("Rows/Music").icon, Engine::ImageIcon::MusicOff);
  // Tapping the music row leaves the icon of the sound row alone.
  EXPECT_EQ(Icon("Rows/Sound").icon, Engine::ImageIcon::SoundOn);
  EXPECT_EQ(Others::DataSaver::Get<AudioController::Info>(), AudioController::Info(true, false, false));
}

TEST_F(SettingsMenuTest, BackInTheMenuTheSwitchesStayHiddenUntilTheGearOpensThemAgain) {
  Start();
  Tap("Gear");
  Wait(0.5f);
  // Called while the menu is open, so the rows were in reach of a tap until this moment.
  menu->ToGame();
  Tap("Rows/Sound");  // locked: nothing changes
  Tap("Rows/Music");
  // Equal to a default record, so neither tap got through to a switch.
  EXPECT_EQ(audio->GetInfo(), AudioController::Info());

  menu->ToMenu();
  // Going back and enabling the buttons makes the gear usable again, but must not open the panel
  // by itself.
  menu->ActivateButtons(true);
  Wait(0.5f);
  EXPECT_TRUE(SwitchesHidden());
  Tap("Gear");
  Wait(0.5f);
  EXPECT_TRUE(SwitchesShown());
}

// Every row is a finger's height, below the one before, and inside the panel with its label.
TEST_F(SettingsMenuTest, OpenMenuStacksItsSwitchesInsideThePanel) {
  Start();
  Tap("Gear");
  Wait(0.5f);
  const auto [panelMin, panelMax] = ScreenRect("Panel");
  // With y growing upwards, the first row is measured against the panel's top edge and each later
  // one against the bottom of the row before. The rows must therefore be listed from top to
  // bottom.
  float above = panelMax.y;
  for (const char* row : {"Rows/Sound", "Rows/Music", "Rows/Vibration", "Rows/Speed", "Rows/Motion",
                          "Rows/TextSize", "Rows/Language", "Rows/Reset"}) {
    SCOPED_TRACE(row);
    const auto [min, max] = ScreenRect(row);
    EXPECT_GE(max.y - min.y, 44.0f);  // a finger's height
    EXPECT_LE(max.y, above);          // under the row before, no overlap
    above = min.y;
    const std::string label = std::string(row) + "/Label";
    const auto [labelMin, labelMax] = ScreenRect(label.c_str());
    // For upright rectangles the two extreme corners are enough to show that the row and its label
    // lie inside.
    for (glm::vec2 corner : {min, max, labelMin, labelMax}) {
      EXPECT_GE(corner.x, panelMin.x);
      EXPECT_LE(corner.x, panelMax.x);
      EXPECT_GE(corner.y, panelMin.y);
      EXPECT_LE(corner.y, panelMax.y);
    }
  }
}

// Older menus name two switches: a music button the menu is not told of does nothing and
// shows whatever it was authored with.
TEST_F(SettingsMenuTest, WithoutTheMusicRecordTheTwoSwitchesWorkAsBefore) {
  // The shipped prefab is edited as JSON and stored under a key of its own, so the test follows
  // later changes to the menu and differs in the one field removed.
  nlohmann::json prefab = database.LoadJson("prefabs/ui/settings_menu");
  for (nlohmann::json& component : prefab["components"])
    if (component["type"] == "SettingsUi") component.erase("musicButtonInfo");
  database.SetJson("test/two_switches", prefab);
  // Saved as off while the icon is authored as on, so an icon that followed the save would give
  // itself away.
  Others::DataSaver::Save(AudioController::Info(true, true, false));  // music off
  Start("test/two_switches");
  EXPECT_EQ(Icon("Rows/Music").icon, Engine::ImageIcon::MusicOn);

  Tap("Gear");
  Wait(0.5f);
  Tap("Rows/Music");
  // Still the saved value: the tap did not flip it.
  EXPECT_FALSE(audio->GetInfo().MusicOn);
  EXPECT_EQ(Icon("Rows/Music").icon, Engine::ImageIcon::MusicOn);
  Tap("Rows/Sound");
  EXPECT_FALSE(audio->GetInfo().SoundOn);
  EXPECT_EQ(Icon("Rows/Sound").icon, Engine::ImageIcon::SoundOff);
  // Sound is saved as off, and music keeps its saved off although its icon shows on.
  EXPECT_EQ(Others::DataSaver::Get<AudioController::Info>(), AudioController::Info(false, true, false));
}

}  // namespace
