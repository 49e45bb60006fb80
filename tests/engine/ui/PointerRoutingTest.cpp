/*
 * Feeds queued pointer events through whole UI frames and checks which button hears them and in
 * what order. EventLog spells a button's events as a string, so a test compares one short word
 * such as "duc". AddButton gives the button an Image, which is what the pointer hits. Tests run a
 * Frame first so that the rects are laid out, then queue events and run another Frame to have them
 * handled.
 */
#include <string>

#include "UiTestScene.h"

using namespace Engine;
using Type = InputEvent::Type;
using UiTest::UiSceneTest;

namespace {

// Records a button's events as letters: d(own), u(p), e(xit), c(lick).
struct EventLog {
  std::string events;
  // Subscribes with this, so the log must stay alive at the same address as long as the button can
  // send events.
  void Watch(Button& button) {
    button.onDown.Subscribe(this, &EventLog::Down);
    button.onUp.Subscribe(this, &EventLog::Up);
    button.onExit.Subscribe(this, &EventLog::Exit);
    button.onClick.Subscribe(this, &EventLog::Click);
  }
  void Down() { events += 'd'; }
  void Up() { events += 'u'; }
  void Exit() { events += 'e'; }
  void Click() { events += 'c'; }
};

class PointerRoutingTest : public UiSceneTest {
 protected:
  Button& AddButton(const char* name, glm::vec2 size, glm::vec2 anchored, EventLog& log,
                    Node* parent = nullptr) {
    auto& rect = AddBox(name, size, anchored, parent);
    rect.GetNode().AddComponent<Image>();
    auto& button = rect.GetNode().AddComponent<Button>();
    log.Watch(button);
    return button;
  }
  // Screen centre is (270, 480) at the reference size.
  static constexpr glm::vec2 kCentre{270.0f, 480.0f};
};

TEST_F(PointerRoutingTest, TheTopmostOfOverlappingButtonsTakesThePress) {
  EventLog below, above;
  AddButton("Below", {200, 200}, {0, 0}, below);
  AddButton("Above", {100, 100}, {50, 0}, above);  // later sibling: drawn on top
  Frame();

  // Below spans x 170 to 370 and Above 270 to 370, so x = 330 lies in both, while x = 210 further
  // down lies in Below alone.
  Queue(Type::PointerDown, kCentre + glm::vec2(60, 0));  // inside both
  Queue(Type::PointerUp, kCentre + glm::vec2(60, 0));
  Frame();
  EXPECT_EQ(above.events, "duc");
  EXPECT_EQ(below.events, "");

  Queue(Type::PointerDown, kCentre + glm::vec2(-60, 0));  // only inside Below
  Queue(Type::PointerUp, kCentre + glm::vec2(-60, 0));
  Frame();
  EXPECT_EQ(below.events, "duc");
  EXPECT_EQ(above.events, "duc");
}

TEST_F(PointerRoutingTest, ReleasingOnTheButtonClicksAndMovingOffExits) {
  struct Step {
    Type type;
    glm::vec2 offset;  // from the centre; the button is 100 x 100 there
  };
  struct Case {
    const char* name;
    // One inner list per frame; an empty one is a frame without events.
    std::vector<std::vector<Step>> frames;
    const char* expected;
  };
  const Case cases[] = {
      {"press, hold, release inside",
       {{{Type::PointerDown, {0, 0}}}, {}, {{Type::PointerUp, {10, 10}}}},
       "duc"},
      {"drag off, release outside",
       {{{Type::PointerDown, {0, 0}}}, {{Type::PointerMove, {80, 0}}}, {{Type::PointerUp, {80, 0}}}},
       "deu"},
      {"drag off and back, release inside",
       {{{Type::PointerDown, {0, 0}}},
        {{Type::PointerMove, {80, 0}}},
        {{Type::PointerMove, {0, 0}}},
        {{Type::PointerUp, {0, 0}}}},
       "deuc"},
      {"press and release within one frame",
       {{{Type::PointerDown, {0, 0}}, {Type::PointerUp, {0, 0}}}},
       "duc"},
      {"release then press within one frame",
       {{{Type::PointerDown, {0, 0}}},
        {{Type::PointerUp, {0, 0}}, {Type::PointerDown, {0, 0}}},
        {{Type::PointerUp, {0, 0}}}},
       "ducduc"},
      {"press outside, drag onto it",
       {{{Type::PointerDown, {200, 0}}}, {{Type::PointerMove, {0, 0}}}, {{Type::PointerUp, {0, 0}}}},
       ""},
  };
  // The button reaches 50 pixels from the centre, so an offset of 80 is off it and (10, 10) still
  // on it. Dragging back sends no event of its own, but the release then clicks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventLog log;
    Button& button = AddButton("Button", {100, 100}, {0, 0}, log);
    Frame();
    for (const auto& frame : c.frames) {
      for (const Step& step : frame) Queue(step.type, kCentre + step.offset);
      Frame();
    }
    EXPECT_EQ(log.events, c.expected);
    EXPECT_FALSE(button.IsPressed());
    scene.Destroy(button.GetNode());
    // Lets the destroyed button go before its log, a local of this loop, goes out of scope.
    Frame();
  }
}

TEST_F(PointerRoutingTest, ANonInteractableButtonIgnoresThePointerButStillBlocks) {
  EventLog below, locked;
  AddButton("Below", {200, 200}, {0, 0}, below);
  Button& button = AddButton("Locked", {100, 100}, {0, 0}, locked);
  button.SetInteractable(false);
  Frame();
  Queue(Type::PointerDown, kCentre);
  Frame();
  Queue(Type::PointerUp, kCentre);
  Frame();
  // The locked button takes the press and drops it; the press does not fall through to the button
  // below.
  EXPECT_EQ(locked.events, "");
  EXPECT_EQ(below.events, "");

  // Locked while pressed: the release is ignored, no click.
  button.SetInteractable(true);
  Queue(Type::PointerDown, kCentre);
  Frame();
  button.SetInteractable(false);
  // The lock comes between press and release, so the log keeps its d and gets neither u nor c, yet
  // the pressed state must still be cleared.
  Queue(Type::PointerUp, kCentre);
  Frame();
  EXPECT_EQ(locked.events, "d");
  EXPECT_FALSE(button.IsPressed());
}

TEST_F(PointerRoutingTest, LabelsPassThePointerToTheButtonTheyLabel) {
  EventLog log;
  Button& button = AddButton("Button", {200, 100}, {0, 0}, log);
  auto& label = AddBox("Label", {200, 100}, {0, 0}, &button.GetNode());
  label.GetNode().AddComponent<Text>().text = "Play";
  // A decoration image on the button: a raycast target whose press goes to its parent.
  auto& icon = AddBox("Icon", {40, 40}, {60, 0}, &button.GetNode());
  icon.GetNode().AddComponent<Image>();
  Frame();
  // Text is not hit, so the centre finds the button under its label. The icon is hit itself, and
  // its press climbs to the parent button.
  EXPECT_EQ(system->HitTest(kCentre), &button.GetNode());
  EXPECT_EQ(system->HitTest(kCentre + glm::vec2(60, 0)), &icon.GetNode());
  Queue(Type::PointerDown, kCentre + glm::vec2(60, 0));
  Queue(Type::PointerUp, kCentre + glm::vec2(60, 0));
  Frame();
  EXPECT_EQ(log.events, "duc");
}

TEST_F(PointerRoutingTest, APanelWithoutHandlersBlocksWhatLiesBelow) {
  EventLog log;
  AddButton("Button", {100, 100}, {0, 0}, log);
  // Covers the whole 540 x 960 screen and comes later than the button, so the pointer meets it
  // first. It has no Button, yet its Image stops the press.
  auto& panel = AddBox("Panel", {540, 960});
  panel.GetNode().AddComponent<Image>().color = {0, 0, 0, 0.5f};
  Frame();
  Queue(Type::PointerDown, kCentre);
  Queue(Type::PointerUp, kCentre);
  Frame();
  EXPECT_EQ(log.events, "");

  // Hidden, or no longer a raycast target, it lets the press through.
  panel.GetNode().Get<Image>()->raycastTarget = false;
  Queue(Type::PointerDown, kCentre);
  Queue(Type::PointerUp, kCentre);
  Frame();
  EXPECT_EQ(log.events, "duc");
}

TEST_F(PointerRoutingTest, PressedTintAppliesWhilePressedOnly) {
  EventLog log;
  Button& button = AddButton("Button", {100, 100}, {0, 0}, log);
  const Image& image = *button.GetNode().Get<Image>();
  Frame();
  Queue(Type::PointerDown, kCentre);
  Frame();
  // The tint is kept apart from the colour: a press changes the multiplier and the release sets it
  // back to 1, so the authored colour cannot drift.
  EXPECT_EQ(image.TintMultiplier(), button.pressedTint);
  EXPECT_EQ(image.GetColor(), glm::vec4(1.0f));  // the authored colour is untouched
  Queue(Type::PointerUp, kCentre);
  Frame();
  EXPECT_EQ(image.TintMultiplier(), glm::vec4(1.0f));
}

TEST_F(PointerRoutingTest, APressOnADestroyedOrHiddenButtonEndsQuietly) {
  EventLog log;
  Button& button = AddButton("Button", {100, 100}, {0, 0}, log);
  Frame();
  Queue(Type::PointerDown, kCentre);
  Frame();
  // Hiding a pressed button ends the press: the release brings neither u nor c.
  button.GetNode().SetActive(false);
  Queue(Type::PointerUp, kCentre);
  Frame();
  EXPECT_EQ(log.events, "d");
  EXPECT_FALSE(button.IsPressed());

  button.GetNode().SetActive(true);
  Frame();
  Queue(Type::PointerDown, kCentre);
  Frame();
  scene.Destroy(button.GetNode());
  // The release comes after the node was destroyed. From here on the test asks the system, because
  // button may no longer refer to a live component.
  Queue(Type::PointerUp, kCentre);
  Frame();
  Frame();
  EXPECT_EQ(system->PressedNode(), nullptr);
}

}  // namespace
