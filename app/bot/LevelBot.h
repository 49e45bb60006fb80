#pragma once
// The level bot: plays the real game through the pointer, as a finger would. On the menu it
// presses the start control and keeps holding into the descent; on the way down it looks at
// the facade every reaction time, picks a plan (DescentPlanner) and carries it out by holding,
// dragging and letting go; on a result panel it taps the button that leads back to the menu.
// It never moves the robber or calls the game: it only queues input events, and it reads only
// what LevelView reads.
//
// Steering by drag is relative: a press aims the robber where he is, and every pixel dragged
// sideways moves the aim by the authored sensitivity per screen height. The bot keeps its
// own copy of that aim, and presses anew whenever the game may have re-aimed without a press
// (a boost or a pick ends with the robber aiming where he is).
#include <cstdint>

#include <glm/vec2.hpp>

#include "app/FrameDriver.h"
#include "app/bot/BotSkill.h"
#include "app/bot/DescentPlanner.h"
#include "app/bot/FacadeWorld.h"
#include "app/bot/LevelView.h"
#include "engine/core/Random.h"

namespace App::Bot {

class LevelBot : public InputSource {
 public:
  // `seed` drives the bot's own aim noise (the game's randomness has its own seed).
  LevelBot(Engine::Scene& scene, Engine::Di::Container& container, const BotSkill& skill, std::uint64_t seed);

  // Whether the scene is a game the bot can play.
  bool Ready() const { return _view.Ready(); }
  // A result panel's button sends the bot back to the menu and on to the next attempt; off,
  // it stops at the panel (the level report ends each attempt there).
  void SetPlaysOn(bool playsOn) { _playsOn = playsOn; }

  void QueueFrame(float delta) override;

  const LevelView& View() const { return _view; }
  const FacadeWorld& World() const { return _world; }
  const Plan& CurrentPlan() const { return _plan; }
  const PlanOutcome& PlannedOutcome() const { return _planner.LastOutcome(); }
  bool PointerDown() const { return _pointerDown; }

 private:
  void PlayMenu();
  void PlayDescent(float delta);
  void PlayButton(const ScreenButton& button);
  void Look();
  void Press(glm::vec2 at);
  void MoveTo(glm::vec2 at);
  void Release();
  // Presses where the robber is, aiming him at himself.
  void PressOverRobber();
  // The pointer x that aims at world x `targetX` under the last press.
  float PointerXFor(float targetX) const;
  float Gaussian();

  LevelView _view;
  BotSkill _skill;
  DescentPlanner _planner;
  FacadeWorld _world;
  Engine::Random _random;
  bool _playsOn = true;

  bool _pointerDown = false;
  glm::vec2 _pointer{0.0f};
  // The aim as the game sees it: robber x at the last press, the pointer x then, and the aim
  // the drags since have built.
  float _pressWorldX = 0.0f;
  float _pressPointerX = 0.0f;
  bool _aimStale = true;

  Plan _plan;
  float _targetX = 0.0f;    // the plan's target with the hand's error
  float _planTime = 0.0f;   // seconds since the plan was made
  float _sinceLook = 1e9f;  // seconds since the last look
  int _buttonFrames = 0;    // frames the finger has rested on a button
  float _lowestY = 1e9f;    // the lowest the robber has been this attempt
  float _stillFor = 0.0f;   // seconds of descent play since he last got lower
};

}  // namespace App::Bot
