#include <string>

#include "UiTestScene.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/FocusScope.h"

using namespace Engine;
using UiTest::UiSceneTest;

namespace {

// A card (a modal scope) of three buttons over a menu (a scope that is not modal) with one.
class FocusNavigatorTest : public UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    FocusNavigator::ResetKeysTaken();
    menu = &AddBox("Menu", {540, 960}).GetNode();
    menu->AddComponent<FocusScope>().modal = false;
    start = AddButton("Start", {0, -300}, menu);
    card = &AddBox("Card", {400, 400}).GetNode();
    card->AddComponent<FocusScope>();
    for (int i = 0; i < 3; ++i) buttons[i] = AddButton(kNames[i], {0, 100.0f - 100.0f * i}, card);
    card->SetActive(false);
    Frame();
  }
  Button* AddButton(const char* name, glm::vec2 at, Node* parent) {
    auto& rect = AddBox(name, {200, 80}, at, parent);
    rect.GetNode().AddComponent<Image>();
    auto& button = rect.GetNode().AddComponent<Button>();
    button.onClick.Subscribe([this, name] { clicks += name; });
    return &button;
  }
  void Key(Engine::Key key) {
    Input::Queue(InputEvent::KeyEvent(InputEvent::Type::KeyDown, key));
    Frame();
    Input::Queue(InputEvent::KeyEvent(InputEvent::Type::KeyUp, key));
    Frame();
  }
  std::string FocusedName() const {
    Node* focused = system->Focus().Focused();
    return focused ? focused->Name() : "(none)";
  }
  void OpenCard() {
    card->SetActive(true);
    Frame();
  }

  static constexpr const char* kNames[] = {"A", "B", "C"};
  Node* menu = nullptr;
  Node* card = nullptr;
  Button* start = nullptr;
  Button* buttons[3] = {};
  std::string clicks;
};

// Tab, Down and Right go forward, Up and Left back, both round the ends; the first key only
// shows where the focus is.
TEST_F(FocusNavigatorTest, KeysWalkTheOpenCardsButtonsInOrderAndWrap) {
  OpenCard();
  struct Step {
    Engine::Key key;
    const char* focused;
  };
  const Step steps[] = {{Key::Down, "A"}, {Key::Down, "B"}, {Key::Tab, "C"}, {Key::Right, "A"},
                        {Key::Left, "C"}, {Key::Up, "B"},   {Key::Up, "A"},  {Key::Up, "C"}};
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_EQ(FocusedName(), step.focused) << KeyName(step.key);
    EXPECT_TRUE(system->Focus().RingVisible());
  }
  EXPECT_EQ(clicks, "") << "moving presses nothing";
}

// Enter or Space presses the focused button as a tap would; on a card whose ring never showed,
// the first button.
TEST_F(FocusNavigatorTest, EnterOrSpacePressesTheFocusedButton) {
  OpenCard();
  EXPECT_TRUE(FocusNavigator::KeysTaken()) << "a card takes the keys as it opens";
  Key(Key::Space);
  EXPECT_EQ(clicks, "A");
  Key(Key::Down);
  Key(Key::Enter);
  EXPECT_EQ(clicks, "AB");
}

// Locked, hidden and unfocusable buttons are passed over; a focused one that goes away gives
// the focus back to the first.
TEST_F(FocusNavigatorTest, ButtonsThatCannotBePressedAreSkipped) {
  buttons[1]->SetInteractable(false);
  OpenCard();
  Key(Key::Tab);
  Key(Key::Tab);
  EXPECT_EQ(FocusedName(), "C") << "B is locked";
  buttons[1]->SetInteractable(true);
  buttons[1]->focusable = false;
  Key(Key::Up);
  EXPECT_EQ(FocusedName(), "A") << "B takes no focus";
  buttons[0]->GetNode().SetActive(false);
  Frame();
  Key(Key::Enter);
  EXPECT_EQ(clicks, "C") << "A went away: the first button left is pressed";
}

// The topmost open scope has the keys; when it closes the one below has them again.
TEST_F(FocusNavigatorTest, TheTopmostScopeHasTheKeys) {
  OpenCard();
  Key(Key::Enter);
  EXPECT_EQ(clicks, "A") << "not the menu's Start under the card";
  card->SetActive(false);
  Frame();
  EXPECT_EQ(system->Focus().OpenScope(), menu->Get<FocusScope>());
  EXPECT_FALSE(FocusNavigator::KeysTaken()) << "the menu lets Space hold again";
}

// The open scope is the one drawn last: under the canvas drawn last, then last in its
// canvas's hierarchy; a scope that is off, or under a canvas that is off, is never open.
TEST_F(FocusNavigatorTest, TheOpenScopeIsTheOneDrawnLast) {
  Node& inner = AddBox("Inner", {300, 300}, {}, menu).GetNode();
  inner.AddComponent<FocusScope>();
  Node& overlayCanvas = scene.CreateNode("Overlay Canvas");
  auto& overlay = overlayCanvas.AddComponent<Canvas>();
  Node& popup = AddBox("Popup", {200, 200}, {}, &overlayCanvas).GetNode();
  popup.AddComponent<FocusScope>();
  struct Case {
    const char* what;
    bool cardOpen, popupOpen, overlayOn;
    int overlaySort;
    Node* expected;
  };
  const Case cases[] = {
      {"a later sibling over an earlier one's child", true, false, true, 0, card},
      {"a child over its parent", false, false, true, 0, &inner},
      {"a canvas sorted over the other", true, true, true, 1, &popup},
      {"a canvas sorted under the other", true, true, true, -1, card},
      {"a canvas that is off", true, true, false, 1, card},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    card->SetActive(c.cardOpen);
    popup.SetActive(c.popupOpen);
    overlay.SetEnabled(false);  // canvases take their sort order as they are enabled
    overlay.sortOrder = c.overlaySort;
    overlay.SetEnabled(c.overlayOn);
    Frame();
    ASSERT_NE(system->Focus().OpenScope(), nullptr);
    EXPECT_EQ(&system->Focus().OpenScope()->GetNode(), c.expected);
  }
  inner.Get<FocusScope>()->SetEnabled(false);
  card->SetActive(false);
  popup.SetActive(false);
  Frame();
  EXPECT_EQ(system->Focus().OpenScope(), menu->Get<FocusScope>()) << "a scope switched off is not open";
}

// The main menu's scope takes the keys only after Tab and gives them back after its press or
// a touch; before Tab, Space and Enter press nothing.
TEST_F(FocusNavigatorTest, ANonModalScopeTakesTheKeysOnlyAfterTab) {
  Key(Key::Space);
  Key(Key::Enter);
  EXPECT_EQ(clicks, "");
  EXPECT_FALSE(FocusNavigator::KeysTaken());
  Key(Key::Tab);
  EXPECT_TRUE(FocusNavigator::KeysTaken());
  EXPECT_EQ(FocusedName(), "Start");
  Key(Key::Enter);
  EXPECT_EQ(clicks, "Start");
  EXPECT_FALSE(FocusNavigator::KeysTaken()) << "the press was the errand";

  Key(Key::Tab);
  Queue(InputEvent::Type::PointerDown, {10, 10});
  Frame();
  Queue(InputEvent::Type::PointerUp, {10, 10});
  Frame();
  EXPECT_FALSE(FocusNavigator::KeysTaken()) << "a touch gives the keys back";
  EXPECT_FALSE(system->Focus().RingVisible());
}

// The ring is drawn around the focused button only once a key showed it, and a press of the
// pointer hides it again.
TEST_F(FocusNavigatorTest, TheRingShowsAfterAKeyAndHidesOnATouch) {
  OpenCard();
  const std::size_t without = system->DrawList().indices.size();
  Key(Key::Tab);
  EXPECT_GT(system->DrawList().indices.size(), without);
  Queue(InputEvent::Type::PointerDown, {10, 10});
  Frame();
  EXPECT_FALSE(system->Focus().RingVisible());
  EXPECT_EQ(system->DrawList().indices.size(), without);
}

}  // namespace
