#pragma once
// The showcase's answer to a tap on the scene (not on a button): a particle burst where the
// finger touched the facade, a click sound and a light pulse, both through the scene's
// AudioController so its switches gate them.
#include <memory>
#include <string>

#include "engine/core/Node.h"

namespace Engine {
class Animator;
class Camera;
class ParticleSystem;
namespace Audio {
class AudioClip;
}
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace App {

class ShowcaseTapEffects : public Engine::Component {
 public:
  // Authored: burst ("@Path:ParticleSystem"), camera ("@Path:Camera"), clip ("audio/click"),
  // depth (metres in front of the camera where the burst appears), and optionally an
  // animator ("@Path:Animator") that gets `trigger` on every tap.
  void ReadFields(Engine::Assets::FieldReader& fields);
  void Update() override;

 private:
  Engine::Weak<Engine::ParticleSystem> _burst;
  Engine::Weak<Engine::Camera> _camera;
  Engine::Weak<Engine::Animator> _animator;
  std::string _trigger = "Spin";
  std::shared_ptr<const Engine::Audio::AudioClip> _clip;
  float _depth = 8.0f;
};

}  // namespace App
