#pragma once
// Tells the player, briefly and without stopping play, that progress could not be saved: the
// store's saveFailed shows the authored line (its text says what happened), which stays for
// holdSeconds and then fades out over fadeSeconds. Another failure meanwhile starts it again.
// The store itself tries again at the next save; a notice is all the player needs.
//
// A failure before the notice existed (the first save at start-up) shows at its Start.
// Timing uses unscaled time, so a paused game still clears the notice.
//
// Authored (prefabs/ui/save_notice):
//   { "type": "SaveNotice", "line": "@Line", "fade": ["@Line:Image", "@Line/Label:Text"],
//     "holdSeconds": 2.5, "fadeSeconds": 0.6 }
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine {
class Graphic;
class KeyValueStore;
namespace Assets {
class FieldReader;
}
}  // namespace Engine

namespace Packages::UI {

class SaveNotice : public Engine::Component {
 public:
  // Watches the container's KeyValueStore (none bound: the notice never shows).
  void Inject(Engine::Di::Container& container) override;
  void ReadFields(Engine::Assets::FieldReader& fields);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void Show();
  bool IsShowing() const;

 private:
  void OnSaveFailed(const std::string& error);
  void ApplyFade(float amount);

  Engine::KeyValueStore* _store = nullptr;
  bool _subscribed = false;
  Engine::Node* _line = nullptr;
  std::vector<Engine::Graphic*> _fade;
  std::vector<float> _authoredAlpha;  // of each faded graphic, so the fade scales what was authored
  float _holdSeconds = 2.5f;
  float _fadeSeconds = 0.6f;
  float _remaining = 0.0f;  // seconds until the line is gone, unscaled
};

}  // namespace Packages::UI
