#pragma once
// Speech bubbles above the characters at three moments of a run: the exchange on the roof
// before the descent, the capture, and the getaway. Holds the authored phrase lists and
// timings; each Say... call is a timed sequence its caller waits for, showing one phrase in a
// pooled DialogueCloud under `container` (inside a screen-space canvas).
//
// Timeline of one phrase, S and H the show and hide animations' lengths (each after a
// one-frame wait):
//   finish = false: the caller goes on after S + showDelay; the bubble is gone after
//                   S + showDelay + showDuration + H.
//   finish = true:  the caller goes on after S; the bubble is gone after S + showDuration + H.
// The hide runs on the dialogue system itself, which stays on for the whole scene, so a
// bubble always goes away even when its caller has moved on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/EnumNames.h"
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/loop/Routine.h"

namespace Engine {
class Camera;
class Node;
}  // namespace Engine
namespace Engine::Assets {
class FieldReader;
class Prefab;
}  // namespace Engine::Assets
namespace Level {
class LevelsManager;
}

namespace Gameplay {

class DialogueCloud;
class ISpeakable;

class DialogueSystem : public Engine::Component {
 public:
  // Who a line is written for; documentation for writers, the caller picks the speaker.
  enum class Speaker : std::int32_t { Player = 0, Police = 1 };

  struct Phrase {
    Speaker speaker = Speaker::Player;
    // The string table's key of its lines: alternatives, of which one level says one.
    std::string key;
    // The line for a level number: alternative (level - 1) mod count, so level 1 says the
    // first and consecutive levels say consecutive lines. Lists of equal length pair up: on
    // one level, line k of the officer is answered by line k of the robber.
    std::size_t Alternative(int level) const;
    // That line in the shown language.
    const std::string& Text(int level) const;
    // Every line, in the shown language.
    const std::vector<std::string>& Lines() const;
    // Authored: "key" (required; a key of the string table once one is loaded), "speaker":
    // "Player" or "Police" (default "Player").
    void ReadFields(Engine::Assets::FieldReader& fields);
  };

  // Authored: "showDelay", "showDuration" (seconds, 0 or more; default 0), the phrase lists
  // "caught" (0: the officer, 1: the robber), "roof" (0: the roof officer, 1: the robber) and
  // "win" (0: the car), each optional and possibly shorter than the callers ask for;
  // "container": "@Path" (parent of the bubbles, in a screen-space canvas) and "template": a
  // prefab whose root has a DialogueCloud (its name is the bubbles' pool group), both required.
  void ReadFields(Engine::Assets::FieldReader& fields);

  // The roof, capture and getaway lines: `speaker` says phrase `index` of that list. Run the
  // returned sequence to its end (co_await it); with `finish` it ends as soon as the bubble's
  // show animation has played, otherwise `showDelay` later. An index outside the list, or a
  // speaker without a dialogue point, shows nothing and costs no time.
  Engine::Routine SayRoof(const ISpeakable& speaker, int index, bool finish);
  Engine::Routine SayCaught(const ISpeakable& speaker, int index, bool finish);
  Engine::Routine SayComplete(const ISpeakable& speaker, int index, bool finish);

  // Seconds the caller waits after a bubble's show animation (not when finishing).
  float showDelay = 0.0f;
  // Seconds a bubble stays once its hide is scheduled, before the hide animation starts.
  float showDuration = 0.0f;
  std::vector<Phrase> caught;
  std::vector<Phrase> roof;
  std::vector<Phrase> win;

  // The level whose lines are said: set by whoever loads the level; 0 (the default) asks the
  // LevelsManager the container holds, and without one level 1 is taken.
  void SetLevel(int level) { _level = level; }
  int CurrentLevel() const;
  void Inject(Engine::Di::Container& container) override;

  Engine::Node* Container() const { return container; }
  // For code-built systems (tests, tools).
  void SetContainer(Engine::Node* value) { container = value; }
  void SetTemplate(std::shared_ptr<const Engine::Assets::Prefab> value) { templ = std::move(value); }

  void Awake() override;
  // Switched off with bubbles still up, their scheduled hides die with it: they are handed
  // back to the pool at once instead of staying on screen for good.
  void OnDisable() override;

 private:
  enum class List : std::uint8_t { Caught, Roof, Win };

  Engine::Routine Say(const ISpeakable& speaker, List list, int index, bool finish);
  static Engine::Routine Say(Engine::Weak<DialogueSystem> self, Engine::Weak<Engine::Node> point, List list,
                             int index, bool finish);
  static Engine::Routine HideWaiter(Engine::Weak<DialogueSystem> self, Engine::Weak<DialogueCloud> cloud,
                                    std::uint32_t visit);
  const std::vector<Phrase>& Phrases(List list) const;
  // A bubble from the pool, placed at the screen point of `point` under `container`.
  DialogueCloud* Spawn(const Engine::Node& point);
  void ScheduleHide(DialogueCloud& cloud, std::uint32_t visit);
  Engine::Camera* SceneCamera();

  Engine::Node* container = nullptr;
  std::shared_ptr<const Engine::Assets::Prefab> templ;
  Engine::Node* _transform = nullptr;
  Engine::Weak<Engine::Camera> _camera;
  int _level = 0;
  const Level::LevelsManager* _levels = nullptr;
};

}  // namespace Gameplay

template <>
struct Engine::Assets::EnumNames<Gameplay::DialogueSystem::Speaker> {
  static constexpr Engine::Assets::EnumName<Gameplay::DialogueSystem::Speaker> kTable[] = {
      {"Player", Gameplay::DialogueSystem::Speaker::Player},
      {"Police", Gameplay::DialogueSystem::Speaker::Police}};
};
