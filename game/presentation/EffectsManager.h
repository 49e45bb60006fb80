#pragma once
// The game's short effects at their moments: a pooled punch effect where a kicked officer
// stood (Police::OnPunched) with a jolt of the camera (unless MotionEffects says no), the picked loot's own
// pooled effect where the robber is (PickBonusState::OnLootPicked), and the scene's celebration effect, which
// the complete state switches off when it is left. Pooled effects go under the scene object "Effects".
//
// A scene component bound by the composition root: Inject takes Settings, Initialize (once,
// from the container) finds "Effects" and subscribes for the scene's life.
// Authored: { "type": "EffectsManager", "completeEffect": "@Path:ParticleSystem" } (optional).
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Engine {
class Node;
class ParticleSystem;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
class Prefab;
}  // namespace Engine::Assets

namespace Packages::Cam::Scripts {
class CameraController;
}

namespace Managers {

class EffectsManager : public Engine::Component {
 public:
  struct Settings {
    // The PoolEffect template shown where an officer is kicked away.
    std::shared_ptr<const Engine::Assets::Prefab> punchEffect;
    // The camera's jolt on a kick: world units at its strongest, seconds to die away.
    float kickShakeAmplitude = 0.12f;
    float kickShakeDuration = 0.3f;

    // Authored ("settings/effects"): { "punchEffect": "prefabs/effects/punch" (required; its
    // root must carry a PoolEffect), "kickShakeAmplitude": 0.12, "kickShakeDuration": 0.3 }.
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  static constexpr const char* kContainerName = "Effects";

  void ReadFields(Engine::Assets::FieldReader& fields);
  void Inject(Engine::Di::Container& container) override;
  // Finds "Effects" (logged when missing: effects are then scene roots) and subscribes to the
  // punch and loot events; a second call is ignored.
  void Initialize();
  void OnDestroy() override;

  void ShowPunchEffect(glm::vec3 position);
  // `effect` is a template whose root carries a LootEffect; null shows nothing.
  void ShowLootEffect(const Engine::Assets::Prefab* effect, glm::vec3 position);
  // Activates / deactivates the celebration effect's node; nothing without one.
  void ShowCompleteEffect();
  void HideCompleteEffect();

  const Settings& GetSettings() const { return _settings; }
  Engine::Node* Container() const { return _container; }
  Engine::ParticleSystem* CompleteEffect() const { return _completeEffect; }
  // For code-built scenes (tests, tools).
  void SetSettings(Settings settings) { _settings = std::move(settings); }
  void SetCompleteEffect(Engine::ParticleSystem* effect) { _completeEffect = effect; }
  void SetCamera(Packages::Cam::Scripts::CameraController* camera) { _camera = camera; }

 private:
  Settings _settings;
  Engine::ParticleSystem* _completeEffect = nullptr;
  Engine::Node* _container = nullptr;
  Packages::Cam::Scripts::CameraController* _camera = nullptr;
  bool _subscribed = false;
};

}  // namespace Managers
