#pragma once
// Under reduced motion every placed helicopter's beacon stays lit: its hover animation blinks
// it, and LateUpdate (after the animators, before the frame is drawn) switches it on again.
// With the option off nothing is touched and the beacons blink as authored.
//
// A scene component; the container gives it the obstacles controller whose helicopters it
// looks after. Authored: { "type": "SteadyBeacons" } or with "beacon": the path of the light
// inside a helicopter (default "Model/Airframe/Beacon").
#include <string>

#include "engine/core/Component.h"

namespace Engine::Assets {
class FieldReader;
}
namespace Level {
class ObstaclesController;
}

namespace Presentation {

class SteadyBeacons : public Engine::Component {
 public:
  void Inject(Engine::Di::Container& container) override;
  void ReadFields(Engine::Assets::FieldReader& fields);
  void LateUpdate() override;

 private:
  Level::ObstaclesController* _obstacles = nullptr;
  std::string _beacon = "Model/Airframe/Beacon";
};

}  // namespace Presentation
