/*
 * Checks that UI components written as prefab JSON become live components with the authored
 * values, and that a bad field is refused with an error that says where it is. Both tests parse
 * text held in the code through one loader, under a made-up asset name. The first then
 * instantiates the prefab and runs the layout. The second turns the loader's exception into text
 * and searches it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

using namespace Engine;
using namespace Engine::Assets;

namespace {

class UiComponentsTest : public testing::Test {
 protected:
  UiComponentsTest() { RegisterUiComponents(registry); }

  // The context supplies the asset name and file name that errors quote, so the prefab text needs
  // no file of its own.
  std::shared_ptr<Prefab> Load(const char* text) {
    LoadContext context(database, "prefabs/hud", "prefabs/hud.json");
    return Prefab::FromJson(nlohmann::json::parse(text), context);
  }
  // Only AssetError is turned into text. Malformed JSON throws the parser's own exception, which
  // passes through and fails the test.
  std::string ErrorOf(const char* text) {
    try {
      Load(text);
    } catch (const AssetError& error) {
      return error.what();
    }
    return "no error";
  }

  // Declared before the database, which is given its address: members are built in this order and
  // destroyed in reverse.
  ComponentRegistry registry;
  AssetDatabase database{std::filesystem::temp_directory_path(), &registry};
  Scene scene;
};

TEST_F(UiComponentsTest, AnAuthoredHudLoadsWithItsFields) {
  for (const char* name : {"Canvas", "RectTransform", "Image", "Text", "Button"})
    EXPECT_TRUE(registry.Has(name)) << name;
  auto prefab = Load(R"({
    "name": "Hud",
    "components": [ {"type": "Canvas", "referenceResolution": [540, 960], "sortOrder": 2} ],
    "children": [ {
      "name": "Sound",
      "components": [
        {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "sizeDelta": [80, 80], "anchoredPosition": [-20, -20]},
        {"type": "Image", "color": "#FF8000", "cornerRadius": 12, "icon": "SoundOn"},
        {"type": "Button", "interactable": false, "pressedTint": [0.5, 0.5, 0.5, 1], "targetGraphic": "@Sound:Image"}
      ],
      "children": [ {
        "name": "Label",
        "components": [ {"type": "RectTransform"},
                        {"type": "Text", "text": "On", "fontSize": 20, "alignX": "Left", "alignY": "Bottom"} ]
      } ]
    } ]
  })");
  // Twice the canvas's 540 x 960 reference on both axes, so one reference unit covers two pixels.
  scene.GetOrAddSystem<UiSystem>().SetScreenSize({1080, 1920});
  Node& hud = prefab->Instantiate(scene, registry);
  EXPECT_EQ(hud.Get<Canvas>()->sortOrder, 2);
  Node& sound = *hud.FindChild("Sound");
  const Image& image = *sound.Get<Image>();
  EXPECT_EQ(image.icon, ImageIcon::SoundOn);
  EXPECT_FLOAT_EQ(image.cornerRadius, 12.0f);
  // The hex pair 80 is 128 of 255.
  EXPECT_FLOAT_EQ(image.color.g, 128.0f / 255.0f);
  EXPECT_FALSE(sound.Get<Button>()->interactable);
  // The "@Sound:Image" reference must resolve to the Image of this instance, so addresses are
  // compared.
  EXPECT_EQ(sound.Get<Button>()->targetGraphic, &image);
  const Text& label = *hud.FindChild("Sound/Label")->Get<Text>();
  EXPECT_EQ(label.text, "On");
  EXPECT_EQ(label.alignX, TextAlignX::Left);
  EXPECT_EQ(label.alignY, TextAlignY::Bottom);

  scene.FindSystem<UiSystem>()->Layout();
  // The position is that of the pivot, here the top-right corner: -20 reference units times 2 is
  // 40 pixels in from the screen's edge. The anchored position below stays in reference units.
  EXPECT_NEAR(sound.Position().x, 1080.0f - 40.0f, 1e-3f);
  EXPECT_NEAR(sound.Position().y, 1920.0f - 40.0f, 1e-3f);
  EXPECT_EQ(sound.Get<RectTransform>()->AnchoredPosition(), glm::vec2(-20.0f, -20.0f));
}

TEST_F(UiComponentsTest, BadAuthoredFieldsNameTheFileAndPath) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // The first two rows share one input: one looks for the file name, the other for the field.
  const Case cases[] = {
      {R"({"name": "A", "components": [ {"type": "Image", "icon": "Speaker"} ]})", "prefabs/hud.json"},
      {R"({"name": "A", "components": [ {"type": "Image", "icon": "Speaker"} ]})", "icon"},
      {R"({"name": "A", "components": [ {"type": "Image", "fillAmount": 1.5} ]})", "fillAmount"},
      {R"({"name": "A", "components": [ {"type": "Text", "fontSize": 0} ]})", "fontSize"},
      {R"({"name": "A", "components": [ {"type": "Text", "alignX": "Middle"} ]})", "alignX"},
      {R"({"name": "A", "components": [ {"type": "Canvas", "referenceResolution": [0, 960]} ]})",
       "referenceResolution"},
      {R"({"name": "A", "components": [ {"type": "RectTransform", "pivot": [1]} ]})", "pivot"},
      {R"({"name": "A", "components": [ {"type": "Button", "colour": [1, 1, 1, 1]} ]})", "colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string error = ErrorOf(c.json);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

}  // namespace
