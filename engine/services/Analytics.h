#pragma once
// Reports to the publisher's analytics: one report when a level attempt is won, one when it
// is lost. Calls return nothing and never fail visibly; a back end that cannot deliver logs it.
namespace Engine::Services {

class Analytics {
 public:
  virtual ~Analytics() = default;
  // `level` is the player's 1-based level number.
  virtual void LevelCompleted(int level, int score) = 0;
  virtual void LevelFailed(int level, int score) = 0;
};

}  // namespace Engine::Services
