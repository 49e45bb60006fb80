// The showcase in a real window under Xvfb: what is drawn where, and a scripted tap on a
// button reaching it through the whole stack (SDL-free script → input → UI routing).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/Session.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/presentation/AudioController.h"

namespace fs = std::filesystem;

namespace {

struct Pixel {
  int r, g, b;
};

struct ShowcaseDisplayTest : testing::Test {
  fs::path root = fs::temp_directory_path() / ("rappel-showcase-display-" + std::to_string(::getpid()));
  std::vector<std::uint8_t> rgba;
  glm::ivec2 size{0};

  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  Pixel At(int x, int y) const {  // pixels from the bottom-left
    const std::size_t i = (static_cast<std::size_t>(y) * size.x + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

}  // namespace

TEST_F(ShowcaseDisplayTest, DrawsTheSceneAndTheUiAndDeliversAScriptedTap) {
  // The sound switch's centre in a 540 x 960 window: top right, 84 px square, 24 px margin.
  std::ofstream(root / "tap.json")
      << R"({ "events": [ {"frame": 10, "down": [474, 894]}, {"frame": 11, "up": [474, 894]} ] })";
  App::Options options;
  options.saveDir = (root / "save").string();
  options.scene = "scenes/showcase";
  options.frames = 30;
  options.script = (root / "tap.json").string();
  options.screenshot = (root / "shot.png").string();  // the last frame is kept for it
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error);
  ASSERT_TRUE(session) << error;
  while (session->Step()) {
  }
  EXPECT_FALSE(Controllers::AudioController::Instance()->GetInfo().SoundOn);

  auto& renderer = session->GetScene().GetOrAddSystem<Engine::Renderer>();
  ASSERT_TRUE(renderer.ReadPixels(rgba, size));
  ASSERT_EQ(size, glm::ivec2(540, 960));

  // A lit window, where the camera projects it: warm yellow.
  Engine::Node* window = session->GetScene().Find("Windows/Window 1-0");
  ASSERT_TRUE(window);
  const glm::vec3 onScreen = Engine::Camera::Main()->WorldToScreenPoint(window->Position());
  ASSERT_GT(onScreen.z, 0.0f);
  const Pixel lit = At(int(onScreen.x), int(onScreen.y));
  EXPECT_GT(lit.r, 200);
  EXPECT_GT(lit.g, 160);
  EXPECT_LT(lit.b, 170);

  // The title: white glyph pixels inside its rect (centred, 70 px from the top).
  int white = 0;
  for (int y = 960 - 150; y < 960 - 70; ++y)
    for (int x = 150; x < 390; ++x) {
      const Pixel p = At(x, y);
      white += p.r > 235 && p.g > 235 && p.b > 235;
    }
  EXPECT_GT(white, 300);

  // The sky above the roof, blue at the top of the screen between the title and the buttons.
  const Pixel sky = At(60, 950);
  EXPECT_GT(sky.b, sky.r);
  EXPECT_EQ(session->Finish(error), 0) << error;
  EXPECT_GT(fs::file_size(root / "shot.png"), 1000u);
}

// A window that lost the focus pauses the game; with nobody to give it back (Xvfb, no window
// manager) a run with --frames must still end after that many frames.
TEST_F(ShowcaseDisplayTest, FramesEndTheRunWhileTheWindowIsPaused) {
  App::Options options;
  options.saveDir = (root / "save").string();
  options.frames = 6;
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error);
  ASSERT_TRUE(session) << error;
  ASSERT_TRUE(session->Step());
  ASSERT_TRUE(session->Step());
  SDL_Event focusLost{};
  focusLost.type = SDL_WINDOWEVENT;
  focusLost.window.windowID = SDL_GetWindowID(session->GetPlatform().window->Handle());
  focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focusLost);
  int steps = 2;
  while (session->Step() && steps < 100) ++steps;
  EXPECT_EQ(steps, 6);
  EXPECT_TRUE(session->GetPlatform().window->IsPaused());
  EXPECT_EQ(session->FramesRun(), 2) << "paused ticks run no frame";
  EXPECT_EQ(session->Finish(error), 0) << error;
}

// A browser tab out of sight draws no frames: the game reads its hide and its return in one
// batch of events once it draws again. The time away must not reach the game as one long frame.
TEST_F(ShowcaseDisplayTest, TimeAwayIsNoGameTimeEvenWhenTheReturnComesInTheSameBatch) {
  App::Options options;
  options.saveDir = (root / "save").string();
  int status = 0;
  std::string error;
  auto session = App::Session::Open(options, status, error);
  ASSERT_TRUE(session) << error;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(session->Step());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  SDL_Event away{};
  away.type = SDL_WINDOWEVENT;
  away.window.windowID = SDL_GetWindowID(session->GetPlatform().window->Handle());
  away.window.event = SDL_WINDOWEVENT_HIDDEN;
  SDL_PushEvent(&away);
  away.window.event = SDL_WINDOWEVENT_SHOWN;
  SDL_PushEvent(&away);
  const int frames = session->FramesRun();
  ASSERT_TRUE(session->Step());
  EXPECT_EQ(session->FramesRun(), frames + 1) << "back at once: the frame runs";
  EXPECT_LT(Engine::Time::Delta(), 0.1f) << "the 300 ms away became game time";
  EXPECT_EQ(session->Finish(error), 0) << error;
}
