#pragma once
// The point the rope's end is pinned to: kept between the robber's hands after the animation
// has posed them, so the rope ends in his hands whatever the clip does with his arms (the
// push-off swings him out from the wall, the boost and the pick move the arms). The rope's
// end attachment targets this node; the rope is solved after LateUpdate, so it reaches the
// pinned end in the same frame.
//
// Authored: { "type": "RopeGrip", "leftHand": "@Model/.../LeftHand", "rightHand": "@Model/.../RightHand" }
// (both required).
#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Gameplay::Character {

class RopeGrip : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);

  // LateUpdate runs after the animators have posed the model.
  void LateUpdate() override;

  // For code-built characters (tests, tools).
  void SetHands(Engine::Node* left, Engine::Node* right) {
    _leftHand = left;
    _rightHand = right;
  }

 private:
  Engine::Node* _leftHand = nullptr;  // in the same prefab: lives as long as this node
  Engine::Node* _rightHand = nullptr;
};

}  // namespace Gameplay::Character
