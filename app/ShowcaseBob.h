#pragma once
// A tweened showcase object: bobs up and down and turns, forever, from where it was placed.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace Engine::Assets {
class FieldReader;
}

namespace App {

class ShowcaseBob : public Engine::Component {
 public:
  // Authored: height (metres up from the start), period (seconds for one way), turn (degrees
  // of yaw per period).
  void ReadFields(Engine::Assets::FieldReader& fields);
  void OnEnable() override;
  void OnDisable() override;

 private:
  float _height = 0.5f;
  float _period = 1.2f;
  float _turn = 90.0f;
  float _startY = 0.0f;
  glm::vec3 _startEuler{0.0f};
  float _yaw = 0.0f;  // degrees turned so far; kept here because Euler read-backs wrap
  bool _hasStart = false;
  Engine::Tween _bob;
  Engine::Tween _spin;
};

}  // namespace App
