// What the frame driver's render scale starts as, from the run's options.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/FrameDriver.h"
#include "app/Options.h"

// An explicit scale or auto outranks the kind of run. Without either, a fixed frame time, the bot
// or a headless run holds the scale at 1.
TEST(FrameDriver, TheRenderScaleAdaptsOnlyWhereTheOptionsLetIt) {
  struct Case {
    const char* what;
    App::Options options;
    bool adapts;
    float scale;
  };
  const auto with = [](auto set) {
    App::Options options;
    set(options);
    return options;
  };
  const Case cases[] = {
      {"a player's window", {}, true, 1.0f},
      {"a fixed frame time", with([](App::Options& o) { o.fixedFrameTime = true; }), false, 1.0f},
      {"the bot's demo", with([](App::Options& o) { o.bot = true; }), false, 1.0f},
      {"headless", with([](App::Options& o) { o.headless = true; }), false, 1.0f},
      {"a forced scale", with([](App::Options& o) { o.renderScale = 0.8f; }), false, 0.8f},
      {"auto in a fixed-step run", with([](App::Options& o) {
         o.fixedFrameTime = true;
         o.renderScaleAuto = true;
       }),
       true, 1.0f},
  };
  for (const Case& c : cases) {
    App::FrameDriver driver;
    std::string error;
    ASSERT_TRUE(driver.Open(c.options, error)) << c.what << ": " << error;
    EXPECT_EQ(driver.RenderScale().Adapts(), c.adapts) << c.what;
    // Late frames move only an adapting scale.
    float lowest = driver.RenderScale().Scale();
    // At 0.05 s each, 100 frames make five seconds of steady lateness. The lowest scale is kept
    // rather than the last, so one that dropped and rose again is still caught: a forced 0.8 has
    // to stay 0.8, and an adapting scale has to get down to 0.875 and no lower.
    for (int i = 0; i < 100; ++i) {
      driver.RenderScale().AddFrame(0.05f);
      lowest = std::min(lowest, driver.RenderScale().Scale());
    }
    EXPECT_FLOAT_EQ(lowest, c.adapts ? 0.875f : c.scale) << c.what;
  }
}

// Without a window there is no presented frame to time.
TEST(FrameDriver, AHeadlessFrameIsNotTimed) {
  App::Options options;
  // Auto lets the scale adapt, so a scale still at 1 after the loop shows that no frame was timed,
  // not that adapting was off.
  options.renderScaleAuto = true;
  App::FrameDriver driver;
  std::string error;
  ASSERT_TRUE(driver.Open(options, error)) << error;
  for (int i = 0; i < 100; ++i) {
    float delta = 0.0f;
    ASSERT_EQ(driver.NextFrame(nullptr, delta), App::FrameDriver::Next::Step);
    driver.FramePresented();
  }
  EXPECT_FLOAT_EQ(driver.RenderScale().Scale(), 1.0f);
}
