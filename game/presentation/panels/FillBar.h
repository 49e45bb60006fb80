#pragma once
// The HUD's progress bar: its fill follows the robber's descent (CharacterController::
// OnMoveDown's percent, 0 at the roof, 1 at the bottom). With `animate` the fill moves toward
// the latest value at `fillSpeed` per second (FillAnimator: one step a frame while smoothing,
// the first in the report's own call), and a new value simply retargets a smoothing under
// way; without, it jumps. Smoothing stops when the bar's node is switched off, as a timed
// sequence on it would. The steps run in the bar's Update rather than as a routine, so a
// descent that starts a new smoothing every few frames allocates nothing. The bar subscribes
// when it is created and stays subscribed for its life.
//
// Authored: { "type": "FillBar", "animate": true, "fillSpeed": 2, "fill": "@Path:Image" }
// `fill` is required; `fillSpeed` (fill units per second) lies in [0, 5].
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace Engine {
class Image;
class Node;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
}

namespace Ui::Components {

class FillBar : public Engine::Component {
 public:
  static constexpr float kMaxFillSpeed = 5.0f;

  bool animate = true;
  float fillSpeed = 2.0f;  // fill units (0..1) per second

  void ReadFields(Engine::Assets::FieldReader& fields);

  FillBar() = default;
  ~FillBar() override;

  // Initialize, then Reset.
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  // Subscribes UpdateFill to the robber's descent reports (once) and caches the node.
  void Initialize();

  // `y` is not used.
  void UpdateFill(float y, float percent);
  // Empty at once; a smoothing sequence still running is stopped.
  virtual void Reset();
  void UpdateFillColor(const glm::u8vec4& color);
  void Show();
  void Hide();

  float FillAmount() const;
  float TargetFillValue() const { return _targetFillValue; }
  bool IsSmoothing() const { return _isActive; }
  Engine::Image* Fill() const { return _fill; }
  // For code-built bars (tests, tools); set it before the node is first activated.
  void SetFill(Engine::Image* fill) { _fill = fill; }

 private:
  // One step of the smoothing; ends it once the fill has reached the target.
  void FillAnimator();

  Engine::Image* _fill = nullptr;
  Engine::Node* _transform = nullptr;
  long _lastStepFrame = -1;  // a frame takes one smoothing step at most
  bool _isActive = false;
  float _targetFillValue = 0.0f;
  bool _subscribed = false;
};

}  // namespace Ui::Components
