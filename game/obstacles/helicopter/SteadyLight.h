#pragma once
// A blinking light held steady under reduced motion: the steady twin of the light (a node
// of its own, inactive as authored) is shown over the blinking one while the option is on.
// The blinking light's animation is left alone, so nothing is switched every frame.
//
// Authored: { "type": "SteadyLight", "steady": "@Path/To/Steady Twin" } (required).
#include "engine/core/Component.h"

namespace Engine {
class Node;
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace Gameplay::Obstacles {

class SteadyLight : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);
  void Update() override;

 private:
  Engine::Node* _steady = nullptr;
};

}  // namespace Gameplay::Obstacles
