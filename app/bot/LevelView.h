#pragma once
// The level bot's eyes: reads the running scene into a FacadeWorld, as a player would see it
// on screen. Positions of the robber, the air conditioners, the officers (passive behind their
// windows, leaning out, their light spots), the helicopters' searchlights and the loot; the
// robber's authored movement; the menu and result buttons. It reads and never changes
// anything.
//
// What the view leaves to guessing, it guesses the way a cautious player does: an officer who
// has not leaned out yet may throw his spot anywhere in his authored range; a searchlight not
// yet seen moving may be anywhere in its swing.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "app/bot/FacadeWorld.h"

namespace Engine {
class Animator;
class Node;
class Scene;
}  // namespace Engine
namespace Engine::Di {
class Container;
}
namespace Gameplay::Character {
class CharacterController;
}
namespace Gameplay::Obstacles {
class Helicopter;
}

namespace App::Bot {

// What the robber is doing, by the state of his logic machine (each plays its own animation).
enum class RobberState : std::uint8_t { Roof, Move, Boost, Pick, Caught, Lost, Won, Unknown };

// A button on screen: its centre in pointer pixels, when it shows.
struct ScreenButton {
  bool visible = false;
  glm::vec2 centre{0.0f};
};

class LevelView {
 public:
  // Finds the robber and the scene's anchors; a scene without them (not the game) leaves the
  // view empty and Ready() false.
  LevelView(Engine::Scene& scene, Engine::Di::Container& container);

  bool Ready() const { return _character != nullptr && _additions != nullptr; }

  // Every frame: what must be watched continuously (how the searchlights move).
  void Track();
  // A full look: fills `world` (its vectors are reused).
  void Observe(FacadeWorld& world);

  RobberState State() const;
  glm::vec3 RobberPosition() const;
  // The pixel size of the screen the pointer works on.
  glm::vec2 ScreenSize() const;
  ScreenButton StartButton() const { return Button(_start); }
  ScreenButton ContinueButton() const { return Button(_continue); }
  ScreenButton RetryButton() const { return Button(_retry); }

 private:
  struct TrackedLight {
    const Gameplay::Obstacles::Helicopter* helicopter = nullptr;
    float yaw = 0.0f;
    float previousYaw = 0.0f;
    int seen = 0;  // frames in a row it was seen sweeping, up to 2 (which tell its direction)
    bool alive = true;
  };

  static ScreenButton Button(const Engine::Node* node);
  void ObserveOfficer(const Engine::Node& node, FacadeWorld& world) const;
  void ObserveHelicopter(const Gameplay::Obstacles::Helicopter& helicopter, FacadeWorld& world) const;
  void ObserveMoves(Moves& moves) const;
  float FinishHeight() const;
  TrackedLight* Tracked(const Gameplay::Obstacles::Helicopter* helicopter);
  const TrackedLight* Tracked(const Gameplay::Obstacles::Helicopter* helicopter) const;

  Gameplay::Character::CharacterController* _character = nullptr;
  Engine::Animator* _logic = nullptr;
  Engine::Node* _additions = nullptr;
  Engine::Node* _building = nullptr;
  Engine::Node* _start = nullptr;
  Engine::Node* _continue = nullptr;
  Engine::Node* _retry = nullptr;
  std::vector<TrackedLight> _lights;
};

// The world bounds of a collider's shape, projected on the facade; its depth range in `zMin`,
// `zMax` when asked.
FacadeBox ColliderBox(const Engine::Node& node, float* zMin = nullptr, float* zMax = nullptr);

}  // namespace App::Bot
