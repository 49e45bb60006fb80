/*
 * Checks how SDL mouse, touch, keyboard, window and controller events become the engine's input
 * events. Small builders make the SDL events, and the tests pass them to one translator, either
 * through Translate, which returns at most one event, or through Feed, which puts the results into
 * the global Input queue. The translator remembers what holds the pointer, where it last was and
 * which stick arrow is down, so the order of events within a test matters. Tests that use Input
 * reset it first and last, because it is shared.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/input/SdlInputTranslator.h"

using namespace Engine;
using Type = InputEvent::Type;

namespace {

// The defaults describe a real mouse's left button. Passing SDL_TOUCH_MOUSEID as which makes the
// event look like one SDL derived from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Finger positions are fractions of the window from 0 to 1, whereas mouse positions are in window
// units. The two therefore take different paths to pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}

class SdlInputTranslatorTest : public testing::Test {
 protected:
  // 1080 x 1920 drawable pixels at 2 pixels per window unit, so mouse positions run over a 540 x
  // 960 window.
  void SetUp() override { translator.SetDisplay({1080.0f, 1920.0f}, 2.0f); }
  SdlInputTranslator translator;
};

TEST_F(SdlInputTranslatorTest, MouseIsFlippedAndScaledToDrawablePixels) {
  const SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, 100, 10);
  const auto event = translator.Translate(&down);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->type, Type::PointerDown);
  // SDL counts y downwards from the top and the engine upwards from the bottom: x is 100 * 2 =
  // 200, y is 1920 - 10 * 2 = 1900.
  EXPECT_EQ(event->position, glm::vec2(200.0f, 1920.0f - 20.0f));

  const SDL_Event move = MouseMotion(540, 960);
  // The window's bottom right corner: 540 * 2 = 1080 and 1920 - 960 * 2 = 0.
  EXPECT_EQ(translator.Translate(&move)->position, glm::vec2(1080.0f, 0.0f));
  const SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, 0, 0);
  EXPECT_EQ(translator.Translate(&up)->type, Type::PointerUp);
}

// A picture that does not fill the window (the portrait column of a wide one): positions
// count from its corner, for the mouse and for fingers.
TEST_F(SdlInputTranslatorTest, PositionsCountFromThePicturesCorner) {
  translator.SetDisplay({1920.0f, 1080.0f}, 1.0f, {656.0f, 0.0f});
  const SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, 960, 80);
  // The corner is taken off after scaling: 960 - 656 = 304, and 1080 - 80 = 1000.
  EXPECT_EQ(translator.Translate(&down)->position, glm::vec2(304.0f, 1000.0f));
  const SDL_Event beside = MouseMotion(100, 80);  // over the bar on the left
  // Positions beside the picture are not clamped: 100 - 656 = -556.
  EXPECT_EQ(translator.Translate(&beside)->position, glm::vec2(-556.0f, 1000.0f));
  const SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, 960, 80);
  // Ends the mouse press, so the finger case starts with nothing held.
  ASSERT_TRUE(translator.Translate(&up));

  const SDL_Event finger = Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  // The fraction is of the whole window, not of the picture: 0.5 * 1920 - 656 = 304, and 1080 -
  // 0.25 * 1080 = 810.
  EXPECT_EQ(translator.Translate(&finger)->position, glm::vec2(304.0f, 810.0f));
}

TEST_F(SdlInputTranslatorTest, OnlyTheLeftButtonIsThePointer) {
  const SDL_Event right = MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_BUTTON_RIGHT);
  EXPECT_FALSE(translator.Translate(&right));
}

// Finger 7 owns the pointer from its down to its up, and other fingers yield nothing in between.
// If the mouse copies got through, one touch would press twice.
TEST_F(SdlInputTranslatorTest, FirstFingerIsThePointerAndTouchMouseEventsAreIgnored) {
  const SDL_Event down = Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f);
  const auto event = translator.Translate(&down);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->type, Type::PointerDown);
  // 0.25 * 1080 = 270, and 1920 - 0.25 * 1920 = 1440.
  EXPECT_EQ(event->position, glm::vec2(270.0f, 1440.0f));

  // SDL's mouse copies of the touch, and a second finger, are not seen.
  const SDL_Event synthDown = MouseButton(SDL_MOUSEBUTTONDOWN, 135, 240, SDL_TOUCH_MOUSEID);
  const SDL_Event synthMove = MouseMotion(135, 240, SDL_TOUCH_MOUSEID);
  const SDL_Event second = Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
  const SDL_Event secondMove = Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
  const SDL_Event secondUp = Finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
  for (const SDL_Event* e : {&synthDown, &synthMove, &second, &secondMove, &secondUp})
    EXPECT_FALSE(translator.Translate(e));

  const SDL_Event move = Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  EXPECT_EQ(translator.Translate(&move)->position, glm::vec2(540.0f, 960.0f));
  const SDL_Event up = Finger(SDL_FINGERUP, 7, 0.5f, 1.0f);
  const auto upEvent = translator.Translate(&up);
  ASSERT_TRUE(upEvent);
  EXPECT_EQ(upEvent->type, Type::PointerUp);
  EXPECT_EQ(upEvent->position, glm::vec2(540.0f, 0.0f));

  // The first finger released, a new finger becomes the pointer.
  EXPECT_EQ(translator.Translate(&second)->type, Type::PointerDown);
}

// The mouse's up must be dropped along with its down, or it would end the press the finger is
// still making.
TEST_F(SdlInputTranslatorTest, MouseWhileAFingerIsDownIsIgnored) {
  const SDL_Event finger = Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  ASSERT_TRUE(translator.Translate(&finger));
  const SDL_Event mouseDown = MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
  const SDL_Event mouseMove = MouseMotion(3, 3);
  const SDL_Event mouseUp = MouseButton(SDL_MOUSEBUTTONUP, 1, 1);
  EXPECT_FALSE(translator.Translate(&mouseDown));
  EXPECT_FALSE(translator.Translate(&mouseMove));
  EXPECT_FALSE(translator.Translate(&mouseUp));
}

TEST_F(SdlInputTranslatorTest, KeysMapAndAutoRepeatIsDropped) {
  const SDL_Event a = KeyEvent(SDL_KEYDOWN, SDLK_a);
  const auto event = translator.Translate(&a);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->type, Type::KeyDown);
  EXPECT_EQ(event->key, Key::A);
  // SDL marks the repeats of a held key with a non-zero repeat field. Only the first down counts
  // as a press.
  const SDL_Event repeat = KeyEvent(SDL_KEYDOWN, SDLK_a, 1);
  EXPECT_FALSE(translator.Translate(&repeat));
  // A key without a counterpart in the engine yields no event at all, rather than one with a
  // placeholder key.
  const SDL_Event unknown = KeyEvent(SDL_KEYDOWN, SDLK_F1);
  EXPECT_FALSE(translator.Translate(&unknown));
  const SDL_Event f11 = KeyEvent(SDL_KEYUP, SDLK_F11);
  EXPECT_EQ(translator.Translate(&f11)->key, Key::F11);
  EXPECT_EQ(SdlInputTranslator::KeyFromSdl(SDLK_LEFT), Key::Left);
  EXPECT_EQ(SdlInputTranslator::KeyFromSdl(SDLK_ESCAPE), Key::Escape);
  // The back button on Android arrives as this key, so it acts like Escape.
  EXPECT_EQ(SdlInputTranslator::KeyFromSdl(SDLK_AC_BACK), Key::Escape);
  EXPECT_FALSE(translator.Translate(nullptr));
}

// Down and up arrive before a single BeginFrame, so that frame reports both edges while the
// pointer is no longer held. A quick tap is not lost.
TEST_F(SdlInputTranslatorTest, FeedQueuesIntoInput) {
  Input::Reset();
  const SDL_Event down = Finger(SDL_FINGERDOWN, 1, 0.0f, 1.0f);
  const SDL_Event up = Finger(SDL_FINGERUP, 1, 0.0f, 1.0f);
  EXPECT_TRUE(translator.Feed(&down));
  EXPECT_TRUE(translator.Feed(&up));
  Input::BeginFrame();
  EXPECT_TRUE(Input::PointerWentDown());
  EXPECT_TRUE(Input::PointerWentUp());
  EXPECT_FALSE(Input::PointerHeld());
  EXPECT_EQ(Input::PointerPosition(), glm::vec2(0.0f, 0.0f));
  Input::Reset();
}

}  // namespace

namespace {

// The up event may never arrive once the window loses focus or the app goes to the background, and
// the pointer would then stay held for good. The translator makes the release itself.
TEST_F(SdlInputTranslatorTest, LosingFocusOrGoingToTheBackgroundReleasesAHeldPointer) {
  SDL_Event focusLost{};
  focusLost.type = SDL_WINDOWEVENT;
  focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  EXPECT_FALSE(translator.Translate(&focusLost));  // nothing held: nothing to release

  const SDL_Event finger = Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
  const SDL_Event move = Finger(SDL_FINGERMOTION, 3, 0.25f, 0.5f);
  ASSERT_TRUE(translator.Translate(&finger));
  ASSERT_TRUE(translator.Translate(&move));
  const auto released = translator.Translate(&background);
  ASSERT_TRUE(released);
  EXPECT_EQ(released->type, Type::PointerUp);
  // These events carry no position, so the release uses the last one seen, from the move: 0.25 *
  // 1080 = 270 and 1920 - 0.5 * 1920 = 960.
  EXPECT_EQ(released->position, glm::vec2(270.0f, 960.0f));
  // The finger's own late up is then ignored, and a new press works.
  const SDL_Event lateUp = Finger(SDL_FINGERUP, 3, 0.25f, 0.5f);
  EXPECT_FALSE(translator.Translate(&lateUp));
  const SDL_Event mouse = MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
  ASSERT_TRUE(translator.Translate(&mouse));
  // The same release works for a press made by the mouse.
  EXPECT_EQ(translator.Translate(&focusLost)->type, Type::PointerUp);
}

}  // namespace

namespace {

SDL_Event ControllerButton(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  return e;
}

// The axis value is signed 16-bit: negative is left, positive is right and 0 is the centre.
SDL_Event Stick(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

// A controller plays like the keyboard: A holds (Space), the d-pad steers, Start and B go back.
TEST_F(SdlInputTranslatorTest, AControllersButtonsAreTheKeyboardsKeys) {
  struct Case {
    Uint8 button;
    Key key;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, Key::Space},          {SDL_CONTROLLER_BUTTON_START, Key::Escape},
      {SDL_CONTROLLER_BUTTON_B, Key::Escape},         {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}, {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down}};
  for (const Case& c : cases) {
    const SDL_Event down = ControllerButton(SDL_CONTROLLERBUTTONDOWN, c.button);
    const SDL_Event up = ControllerButton(SDL_CONTROLLERBUTTONUP, c.button);
    // Translate returns an optional, and an empty one compares unequal to any event, so a missing
    // mapping fails here without a separate check.
    EXPECT_EQ(translator.Translate(&down), InputEvent::KeyEvent(Type::KeyDown, c.key)) << int(c.button);
    EXPECT_EQ(translator.Translate(&up), InputEvent::KeyEvent(Type::KeyUp, c.key)) << int(c.button);
  }
  const SDL_Event guide = ControllerButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_GUIDE);
  EXPECT_FALSE(translator.Translate(&guide));
}

// The left stick is an arrow held past the press threshold and let go inside the release one,
// so a stick resting near the threshold does not chatter; a swing to the other side releases
// the first arrow before pressing the second. The other axes steer nothing.
TEST_F(SdlInputTranslatorTest, TheLeftStickIsAnArrowWithHysteresis) {
  struct Case {
    Sint16 value;
    std::vector<InputEvent> queued;
  };
  const auto down = [](Key key) { return InputEvent::KeyEvent(Type::KeyDown, key); };
  const auto up = [](Key key) { return InputEvent::KeyEvent(Type::KeyUp, key); };
  // The rows are one continuous movement, and each starts with the arrow the row before left held.
  // Reordering them changes what is expected: 12000 queues nothing here because Right is already
  // down. The second row also shows that the press threshold itself counts as pressed.
  const Case cases[] = {
      {8000, {}},  // a resting stick
      {SdlInputTranslator::kStickPress, {down(Key::Right)}},
      {32767, {}},               // still right
      {12000, {}},               // between the thresholds: still held
      {9000, {up(Key::Right)}},  // inside the release threshold
      {-20000, {down(Key::Left)}},
      {32000, {up(Key::Left), down(Key::Right)}},  // one swing across
      {0, {up(Key::Right)}},
  };
  for (const Case& c : cases) {
    // Empties the queue so that each row sees just its own events. The held arrow lives in the
    // translator and survives this.
    Input::Reset();
    const SDL_Event e = Stick(SDL_CONTROLLER_AXIS_LEFTX, c.value);
    // Feed returns true exactly when the event queued something, even if that was two events, as
    // in the swing across.
    EXPECT_EQ(translator.Feed(&e), !c.queued.empty()) << c.value;
    const auto pending = Input::PendingEvents();
    EXPECT_EQ(std::vector<InputEvent>(pending.begin(), pending.end()), c.queued) << c.value;
  }
  Input::Reset();
  // Full deflection, so it is the axis and not the threshold that keeps the queue empty.
  const SDL_Event vertical = Stick(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  EXPECT_FALSE(translator.Feed(&vertical));
  EXPECT_TRUE(Input::PendingEvents().empty());
}

}  // namespace
