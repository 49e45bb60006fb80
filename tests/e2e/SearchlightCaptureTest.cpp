// A capture in a searchlight as the player sees it at 540 x 960 on the shipped scene and
// helicopter: at the moment the beam locks on the robber he is on the screen, not hidden by
// the helicopter's body, and the beam's lit end is on him.
#include "GameFixture.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/obstacles/helicopter/Helicopter.h"

using namespace E2e;
using Gameplay::Obstacles::Helicopter;
using States::State;

namespace {

struct SearchlightCaptureTest : GameFixture {
  const Engine::Camera& Camera() const { return *Find("Main Camera")->Get<Engine::Camera>(); }
  glm::vec2 Screen(const glm::vec3& world) const { return glm::vec2(Camera().WorldToScreenPoint(world)); }
  // The screen rectangle (min, max) of the renderers below `node`.
  std::pair<glm::vec2, glm::vec2> ScreenBounds(Engine::Node& node) const {
    glm::vec2 low(1e9f), high(-1e9f);
    std::vector<Engine::MeshRenderer*> renderers;
    node.GetAllInChildren<Engine::MeshRenderer>(renderers);
    for (const Engine::MeshRenderer* renderer : renderers) {
      const auto box = renderer->WorldBounds();
      for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                               i & 4 ? box.max.z : box.min.z);
        low = glm::min(low, Screen(corner));
        high = glm::max(high, Screen(corner));
      }
    }
    return {low, high};
  }
};

}  // namespace

// (The lamp once hung under the fuselage and shone down: the beam found his feet with the
// fuselage in front of his body, and the sphere it casts touched him 0.38 m off its axis, so
// the lit end was beside him.)
TEST_F(SearchlightCaptureTest, AtTheLockTheRobberIsSeenWithTheBeamOnHim) {
  // The shipped tutorial's helicopter level, held straight down.
  levels = nlohmann::json::array({nlohmann::json::parse(R"({"floors": 11, "obstacles": [
      {"floor": 9, "info": "levels/floors/loot-mid"}, {"floor": 6, "info": "levels/floors/heli"},
      {"floor": 3, "left": "AirConditioner"}]})")});
  Launch();
  Frames(5);
  Press({270.0f, 240.0f});
  Frames(1);
  ASSERT_EQ(Top(), State::Game);
  Helicopter* helicopter = nullptr;
  ASSERT_TRUE(FramesUntil([&] {
    helicopter = Find("Additions")->GetInChildren<Helicopter>();
    return (helicopter && helicopter->CurrentPhase() == Helicopter::Phase::Locked) || Top() != State::Game;
  }));
  ASSERT_TRUE(helicopter);
  ASSERT_EQ(helicopter->CurrentPhase(), Helicopter::Phase::Locked);
  Engine::Node& light = *helicopter->SpotLights().front();
  const glm::vec3 contact = helicopter->Trigger().Position();
  SCOPED_TRACE("light at " + std::to_string(light.Position().y) + ", contact at " +
               std::to_string(contact.y));

  // The beam's axis goes through the point it found on him, and the cone reaches it.
  const glm::vec3 toContact = contact - light.Position();
  const float along = glm::dot(toContact, light.Forward());
  EXPECT_LT(glm::length(toContact - along * light.Forward()), 0.05f)
      << "metres between the beam's axis and him";
  Engine::Node* beam = light.FindChild("Beam");
  ASSERT_TRUE(beam);
  const auto box = beam->Get<Engine::MeshRenderer>()->WorldBounds();
  float reach = 0.0f;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                           i & 4 ? box.max.z : box.min.z);
    reach = std::max(reach, glm::dot(corner - light.Position(), light.Forward()));
  }
  EXPECT_GE(reach, along) << "the cone's end is beyond him, on the facade";

  // The helicopter's fuselage does not cover him on the screen: his chest and the contact
  // point lie outside its picture.
  Engine::Node& airframe = *helicopter->GetNode().FindChild("Model")->FindChild("Airframe");
  glm::vec2 low(1e9f), high(-1e9f);
  for (const char* part : {"Body", "Cockpit", "Tail"}) {
    const auto [partLow, partHigh] = ScreenBounds(*airframe.FindChild(part));
    low = glm::min(low, partLow);
    high = glm::max(high, partHigh);
  }
  for (const glm::vec3& point : {Find("Robber/Model/Body/Chest")->Position(), contact}) {
    const glm::vec2 pixel = Screen(point);
    EXPECT_FALSE(pixel.x > low.x && pixel.x < high.x && pixel.y > low.y && pixel.y < high.y)
        << "at " << pixel.x << ", " << pixel.y << " behind the fuselage " << low.x << ".." << high.x << " x "
        << low.y << ".." << high.y;
    EXPECT_TRUE(pixel.x > 0.0f && pixel.x < 540.0f && pixel.y > 0.0f && pixel.y < 960.0f);
  }
}
