#pragma once
// A marker kept level with the robber's feet: after the animation has posed the model, its
// world height becomes that of `foots` (x and z stay its own). The camera follows it while
// he descends; the character controller switches it off when he is lost or jumps into the
// car, so the marker stays where he left the rope.
//
// Authored: { "type": "CharacterFootsFollower", "foots": "@Model/Body/LeftLeg/LeftShin/LeftFoot" }
// (required). Off until the character controller's Reset switches it on.
#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Gameplay::Character {

class CharacterFootsFollower : public Engine::Component {
 public:
  void ReadFields(Engine::Assets::FieldReader& fields);

  void Activate() { _isActive = true; }
  void Deactivate() { _isActive = false; }
  bool IsActive() const { return _isActive; }

  // LateUpdate runs after the animators have posed the model.
  void LateUpdate() override;

  Engine::Node* Foots() const { return _foots; }
  // For code-built characters (tests, tools).
  void SetFoots(Engine::Node* foots) { _foots = foots; }

 private:
  Engine::Node* _foots = nullptr;  // inside the same character, so it lives as long as this
  bool _isActive = false;
};

}  // namespace Gameplay::Character
