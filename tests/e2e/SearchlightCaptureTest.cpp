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

// (The fuselage once hovered at his height, in front of him where the lamp under it found
// him; the sphere the beam casts touched him 0.38 m off its axis, and the cone ended short
// of him, its lit end beside him.)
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

  // The beam's axis goes through the point it found on him, and the cone ends there.
  const glm::vec3 toContact = contact - light.Position();
  const float along = glm::dot(toContact, light.Forward());
  EXPECT_LT(glm::length(toContact - along * light.Forward()), 0.05f)
      << "metres between the beam's axis and him";
  Engine::Node* beam = light.FindChild("Beam");
  ASSERT_TRUE(beam);
  // The cone's lit end: its mesh's height runs along the light's +Z, centred on the node.
  const glm::vec3 litEnd =
      light.TransformPoint({0.0f, 0.0f, beam->LocalPosition().z + 0.5f * beam->LocalScale().y});
  EXPECT_LT(glm::distance(litEnd, contact), 0.1f) << "metres from the cone's lit end to the point on him";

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
