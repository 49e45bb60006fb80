#pragma once
// Plays one level attempt from the moment the level is put into the world until its outcome
// has played out. It owns no scene objects: it calls the run's long-lived collaborators
// (camera rig, building builder, obstacle placement, robber, rope, escape car, speech
// bubbles) in a fixed order for each phase of the run, and records what the robber lost to.
//
// Phases, as the game states call them:
//   LoadLevel            a new level: obstacles and building of the last one back to the
//                        pool, the new building and its obstacles placed, robber and rope
//                        at the roof, the car back at the kerb
//   Reset                obstacles and car back to their start (first start, after a loss)
//   MenuReset            robber, rope, roof officer and camera back at the roof for the menu
//   StartGame            roof collider on, then StartWaiter: the start animation and the
//                        roof exchange, then the descent
//   Tick / LateTick      every frame of the game state: helicopters wake, the camera follows
//   (capture, crash)     from the move state's events: CaughtWaiter plays the caught
//                        exchange and ends in the robber's loss; a crash only records it
//   EndGame              the game state is left: one move-down relay of the robber removed
//   Complete             the win: camera down, car away, the robber glides to the finish
//                        point (1 s, x and y together), lets go of the rope and jumps in
//
// The three timed sequences (StartWaiter, CaughtWaiter, CompleteWaiter) run on
// Others::CoroutineRunner::Instance(), so leaving the game state never cuts them short.
//
// A plain object made once per scene by the composition root: Inject resolves every
// collaborator from the container (each may be set by hand instead, for code-built runs),
// Initialize subscribes to the move state's capture and crash events for good.
#include <optional>
#include <string>
#include <vector>

#include "engine/loop/Routine.h"
#include "engine/tween/Sequence.h"

namespace Engine {
class MeshRenderer;
}
namespace Engine::Assets {
class FieldReader;
}
namespace Engine::Di {
class Container;
}
namespace Gameplay {
class Car;
class DialogueSystem;
}  // namespace Gameplay
namespace Gameplay::Character {
class CharacterController;
}
namespace Gameplay::Obstacles {
class Police;
}
namespace Level {
class ObstaclesController;
struct LevelInfo;
}  // namespace Level
namespace Level::Building {
class BuildingBuilder;
}
namespace Packages::Cam::Scripts {
class CameraController;
}
namespace Controllers {
class RopeController;
}

namespace Controllers {

class EnvironmentController {
 public:
  // The run's tuning record; it has no fields yet. Authored at "settings/environment" as {}.
  struct Settings {
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  // What ended an attempt. A fresh record for every loss; never changed once stored.
  struct LoseInfo {
    // BuildingBuilder::GetFloorNumber of the robber's position at the loss: 1-based from
    // the bottom, 0 when no floor holds that position.
    int Floor = 0;
    // "Police", "Helicopter" (a searchlight) or "Conditioner" (a crash).
    std::string Obstacle;
  };

  static constexpr const char* kPolice = "Police";
  static constexpr const char* kHelicopter = "Helicopter";
  static constexpr const char* kConditioner = "Conditioner";
  // Seconds of the robber's glide to the finish jump point at completion.
  static constexpr float kFinishMoveDuration = 1.0f;

  EnvironmentController() = default;
  ~EnvironmentController();
  EnvironmentController(const EnvironmentController&) = delete;
  EnvironmentController& operator=(const EnvironmentController&) = delete;

  void Inject(Engine::Di::Container& container);
  // Subscribes to MoveState::OnCaught and OnBreak; a second call is ignored.
  void Initialize();

  void LoadLevel(const Level::LevelInfo& info);
  // The current building's renderers, as BuildingBuilder::Renderers lists them.
  std::vector<Engine::MeshRenderer*> BuildingRenderers() const;
  void Reset();
  void MenuReset();
  void StartGame();
  void Tick();
  void LateTick();
  void FixedTick() {}
  void EndGame();
  // Plays the finish; returns the glide (x and y joined, 1 s, default ease). The rope lets go
  // when the glide ends, then CompleteWaiter runs the jump into the car and the driver's line.
  Engine::Sequence Complete();

  // The record of the latest capture or crash; null until the first one. A win keeps it.
  const LoseInfo* Lose() const { return _lose ? &*_lose : nullptr; }

  // For code-built runs (tests, tools); the container sets these through Inject.
  void SetCameraController(Packages::Cam::Scripts::CameraController* value) { _cameraController = value; }
  void SetBuilder(Level::Building::BuildingBuilder* value) { _builder = value; }
  void SetObstaclesController(Level::ObstaclesController* value) { _obstaclesController = value; }
  void SetCharacterController(Gameplay::Character::CharacterController* value) {
    _characterController = value;
  }
  void SetCar(Gameplay::Car* value) { _car = value; }
  void SetRopeController(RopeController* value) { _ropeController = value; }
  void SetDialogueSystem(Gameplay::DialogueSystem* value) { _dialogueSystem = value; }

 private:
  void Caught(Gameplay::Obstacles::Police* police);
  void Break();
  void OnFinishReached();
  int FloorOfCharacter() const;
  void Run(Engine::Routine routine, const char* what);

  Engine::Routine StartWaiter();
  Engine::Routine CaughtWaiter(Gameplay::Obstacles::Police* police);
  Engine::Routine CompleteWaiter();

  Packages::Cam::Scripts::CameraController* _cameraController = nullptr;
  Level::Building::BuildingBuilder* _builder = nullptr;
  Level::ObstaclesController* _obstaclesController = nullptr;
  Gameplay::Character::CharacterController* _characterController = nullptr;
  Gameplay::Car* _car = nullptr;
  RopeController* _ropeController = nullptr;
  Gameplay::DialogueSystem* _dialogueSystem = nullptr;
  std::optional<LoseInfo> _lose;
  bool _subscribed = false;
};

}  // namespace Controllers
