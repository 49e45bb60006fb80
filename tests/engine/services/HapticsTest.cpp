/*
 * Checks the haptics services without needing a device: the recording one by the calls it kept,
 * the controller one by its pulse table and by how it behaves with no pad connected. Requests go
 * through the same two calls, Impact and Notification, whichever service takes them. The pulse
 * values come from static functions, so they can be compared without opening a controller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/services/ControllerHaptics.h"
#include "engine/services/NullHaptics.h"
#include "engine/services/RecordingHaptics.h"

using namespace Engine::Services;

TEST(RecordingHapticsTest, KeepsCallsInOrderAndCountsThem) {
  RecordingHaptics recording;
  Haptics& haptics = recording;
  haptics.Impact(ImpactStyle::Medium);
  haptics.Notification(NotificationType::Error);
  haptics.Impact(ImpactStyle::Medium);

  using Call = RecordingHaptics::Call;
  // A call holds two optionals, of which the one for the other kind of request stays empty. That
  // keeps impacts and notifications in one list, in the order they came.
  EXPECT_EQ(recording.Calls(), (std::vector<Call>{{ImpactStyle::Medium, std::nullopt},
                                                  {std::nullopt, NotificationType::Error},
                                                  {ImpactStyle::Medium, std::nullopt}}));
  EXPECT_EQ(recording.ImpactCount(ImpactStyle::Medium), 2);
  EXPECT_EQ(recording.ImpactCount(ImpactStyle::Light), 0);
  EXPECT_EQ(recording.NotificationCount(NotificationType::Error), 1);
  EXPECT_EQ(recording.NotificationCount(NotificationType::Success), 0);
}

TEST(ControllerHapticsTest, PulsesGrowWithTheStrengthOfTheRequest) {
  const RumblePulse light = ControllerHaptics::PulseFor(ImpactStyle::Light);
  const RumblePulse medium = ControllerHaptics::PulseFor(ImpactStyle::Medium);
  const RumblePulse heavy = ControllerHaptics::PulseFor(ImpactStyle::Heavy);
  // Strength is the sum of both motors, so a single motor may be weaker in a stronger pulse as
  // long as the total grows. Duration is compared only between light and heavy.
  EXPECT_LT(light.low + light.high, medium.low + medium.high);
  EXPECT_LT(medium.low + medium.high, heavy.low + heavy.high);
  EXPECT_LT(light.milliseconds, heavy.milliseconds);
  for (NotificationType type :
       {NotificationType::Success, NotificationType::Warning, NotificationType::Error}) {
    const RumblePulse pulse = ControllerHaptics::PulseFor(type);
    EXPECT_GT(pulse.milliseconds, 0) << ToString(type);
    // 1.0 is the upper limit for either motor, so checking the larger one covers both.
    EXPECT_LE(std::max(pulse.low, pulse.high), 1.0f);
  }
}

TEST(ControllerHapticsTest, WithoutAControllerEveryRequestIsQuietlyIgnored) {
  // Dummy drivers: no window system, no joysticks; the game-controller subsystem still opens.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // The final 0 keeps a value already set in the environment. The variables must be in place
  // before the first ControllerHaptics, because SDL reads them when it starts up.
  setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 0);
  setenv("SDL_JOYSTICK_HIDAPI", "0", 0);
  {
    ControllerHaptics haptics;
    for (int i = 0; i < 3; ++i) {
      haptics.Impact(ImpactStyle::Light);
      haptics.Impact(ImpactStyle::Heavy);
      haptics.Notification(NotificationType::Warning);
    }
    // A machine with input devices might have a real pad; elsewhere there is none to find.
    if (!std::filesystem::exists("/dev/input")) {
      EXPECT_FALSE(haptics.HasController());
    }
  }
  // Closed with the object: a second one opens it again without trouble.
  ControllerHaptics again;
  // No expectation follows: the test passes if the call returns normally after the earlier object
  // has been destroyed.
  again.Notification(NotificationType::Success);
  NullHaptics null;
  null.Impact(ImpactStyle::Heavy);
}
