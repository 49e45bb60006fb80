#pragma once
// The showcase's sound and vibration switches: each button flips its switch on the scene's
// AudioController (which saves it), and each icon shows the switch's state, from the saved
// state at start onwards.
#include "engine/core/Event.h"
#include "engine/core/Node.h"

namespace Engine {
class Button;
class Image;
namespace Assets {
class FieldReader;
}
}  // namespace Engine
namespace Controllers {
class AudioController;
}

namespace App {

class ShowcaseAudioButtons : public Engine::Component {
 public:
  // Authored: soundButton, vibrationButton ("@Path:Button"), soundIcon, vibrationIcon
  // ("@Path:Image").
  void ReadFields(Engine::Assets::FieldReader& fields);

  void Start() override;
  void OnDestroy() override;

 private:
  void ToggleSound();
  void ToggleVibration();
  void Refresh();
  void Unsubscribe();

  // Weak: at teardown the buttons may go before this component.
  Engine::Weak<Engine::Button> _soundButton;
  Engine::Weak<Engine::Button> _vibrationButton;
  Engine::Weak<Engine::Image> _soundIcon;
  Engine::Weak<Engine::Image> _vibrationIcon;
  Engine::Weak<Controllers::AudioController> _controller;
  Engine::EventToken _infoChanged;
};

}  // namespace App
