/*
 * Shows the tutorial's hints one at a time, each until it has been seen once. Update is the whole
 * machine: it ages and animates the open hint, closes it when its moment is over, and otherwise
 * looks for the next unseen hint whose moment has come. What has been seen is a bit mask in _seen,
 * loaded in Awake and saved on each Close. The moments are polled from the state manager, the
 * obstacles, the robber and the environment, so nothing has to notify this component.
 */
#include "game/presentation/hints/TutorialHints.h"

#include <cmath>

#include <glm/vec3.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/ui/RectTransform.h"
#include "game/character/controller/CharacterController.h"
#include "game/flow/AState.h"
#include "game/flow/GameStatesManager.h"
#include "game/foundation/DataSaver.h"
#include "game/level/LevelsManager.h"
#include "game/level/obstacles/ObstaclesController.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/police/Police.h"
#include "game/run/EnvironmentController.h"

namespace Presentation {

namespace {

constexpr float kPopDuration = 0.2f;  // seconds of a hint's pop-in
constexpr float kPressPeriod = 1.2f;  // seconds of one press of the hold hand
constexpr float kSwingPeriod = 1.6f;  // seconds of one swing of the drag hand there and back
constexpr float kTwoPi = 6.2831853f;
constexpr float kMinimumShow = 0.8f;  // seconds a hint stays up even when its moment passes

// With no manager or an empty stack this answers Menu, so the hints that need a running game stay
// away.
States::State TopState() {
  const Managers::GameStatesManager* manager = Managers::GameStatesManager::Instance();
  const States::AState* top = manager ? manager->TopState() : nullptr;
  return top ? top->Name() : States::State::Menu;
}

}  // namespace

void TutorialHints::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("hold", _nodes[static_cast<std::size_t>(Hint::Hold)]);
  fields.Read("drag", _nodes[static_cast<std::size_t>(Hint::Drag)]);
  fields.Read("kick", _nodes[static_cast<std::size_t>(Hint::Kick)]);
  fields.Read("loot", _nodes[static_cast<std::size_t>(Hint::Loot)]);
  fields.Read("helicopter", _nodes[static_cast<std::size_t>(Hint::Helicopter)]);
  fields.Read("holdHand", _holdHand);
  fields.Read("dragHand", _dragHand);
  fields.Read("showDuration", showDuration);
  fields.Read("lootDistance", lootDistance);
  fields.Read("dragSwing", dragSwing);
  if (!(showDuration > 0.0f)) fields.Fail("showDuration", "expected seconds, more than 0");
  if (!(lootDistance >= 0.0f)) fields.Fail("lootDistance", "expected world units, 0 or more");
}

// A pointer that is already set is kept. One left null only silences the hints that need it: no
// obstacles means no kick, loot or helicopter hint, while no levels means no hint at all.
void TutorialHints::Inject(Engine::Di::Container& container) {
  if (!_levels) _levels = container.TryResolve<Level::LevelsManager>();
  if (!_obstacles) _obstacles = container.TryResolve<Level::ObstaclesController>();
  if (!_character) _character = container.TryResolve<Gameplay::Character::CharacterController>();
  if (!_environment) _environment = container.TryResolve<Controllers::EnvironmentController>();
}

// Clears the unknown bits too. A hint on screen at this moment is marked again when it closes.
void TutorialHints::ForgetSeen() {
  _seen = 0;
  Others::DataSaver::SaveProperty(HintsKey, _seen);
}

void TutorialHints::Awake() {
  // Bits this build does not know (a newer game's save) are kept as they are.
  _seen = Others::DataSaver::GetIntProperty(HintsKey, 0);
  for (Engine::Node* node : _nodes)
    if (node) node->SetActive(false);
  // Read once, before any swing, so that each frame offsets from a fixed point and the hand cannot
  // drift.
  if (_dragHand)
    if (const auto* rect = _dragHand->Get<Engine::RectTransform>()) _dragHandHome = rect->AnchoredPosition();
}

void TutorialHints::Update() {
  if (_showing != Hint::None) {
    // Unscaled, so a hint's time runs on even while the game is slowed or paused.
    _shownFor += Engine::Time::UnscaledDelta();
    // An officer leaning out is worth more than whatever else is being said.
    if (!StillOpen() || (_showing != Hint::Kick && !Seen(Hint::Kick) && Appears(Hint::Kick))) {
      // Closing marks the hint as seen even when it was interrupted, so it does not come back.
      // Control then falls through to the search, and another hint can open in the same frame.
      Close();
    } else {
      Animate();
      return;
    }
  }
  // Guards only the opening of hints; one already showing runs to its end after the tutorial is
  // over.
  if (!_levels || !_levels->InTutorial()) return;
  // The lowest index wins when several moments coincide, so the order of the Hint values is their
  // priority.
  for (std::size_t i = 0; i < kHintCount; ++i) {
    const Hint hint = static_cast<Hint>(i);
    if (!Seen(hint) && Appears(hint)) {
      Show(hint);
      return;
    }
  }
}

bool TutorialHints::Appears(Hint hint) const {
  const States::State state = TopState();
  if (hint == Hint::Hold) return state == States::State::Menu;
  if (state != States::State::Game) return false;
  switch (hint) {
    case Hint::Drag:
      return _environment && !_environment->IntroPlaying();
    case Hint::Kick:
      return OfficerLeaningOut();
    case Hint::Loot:
      return LootNear();
    case Hint::Helicopter:
      return HelicopterSweeping();
    default:
      return false;
  }
}

bool TutorialHints::StillOpen() const {
  const States::State state = TopState();
  if (_showing == Hint::Hold) return state == States::State::Menu;
  // Tested before the minimum time, so leaving the game state or reaching showDuration closes a
  // kick hint at once.
  if (state != States::State::Game || _shownFor >= showDuration) return false;
  // Once the officer is kicked (or gone) the lesson has been learnt; it still shows long
  // enough to be read.
  return _showing != Hint::Kick || _shownFor < kMinimumShow || OfficerLeaningOut();
}

bool TutorialHints::OfficerLeaningOut() const {
  if (!_obstacles) return false;
  for (const Pool::PoolObject* addition : _obstacles->Additions())
    if (const auto* police = dynamic_cast<const Gameplay::Obstacles::Police*>(addition);
        police && police->IsActive())
      return true;
  return false;
}

bool TutorialHints::LootNear() const {
  if (!_obstacles || !_character) return false;
  const float robber = _character->Position().y;
  for (const Pool::PoolObject* addition : _obstacles->Additions()) {
    const auto* bonus = dynamic_cast<const Gameplay::Obstacles::Bonus*>(addition);
    if (!bonus || !bonus->GetNode().ActiveInHierarchy()) continue;  // picked, or not placed
    // Positive while the loot is still below the robber. With lootDistance 3 and the robber at 10,
    // loot at 8 counts (2), loot at 10.5 (-0.5) has been passed.
    const float above = robber - bonus->SnapPosition().y;
    if (above >= 0.0f && above <= lootDistance) return true;
  }
  return false;
}

// Its beam sweeping: it has flown in, and now it can catch him.
bool TutorialHints::HelicopterSweeping() const {
  if (!_obstacles) return false;
  for (const Gameplay::Obstacles::Helicopter* helicopter : _obstacles->Helicopters())
    if (helicopter && helicopter->CurrentPhase() == Gameplay::Obstacles::Helicopter::Phase::Sweeping)
      return true;
  return false;
}

// A hint with no node still opens, runs its time and is marked as seen; there is just nothing to
// look at.
void TutorialHints::Show(Hint hint) {
  _showing = hint;
  _shownFor = 0.0f;
  if (Engine::Node* node = _nodes[static_cast<std::size_t>(hint)]) {
    node->SetActive(true);
    // Sets the starting scale now, so the first frame does not show the node at the size it was
    // left with.
    Animate();
  }
}

void TutorialHints::Close() {
  if (Engine::Node* node = _nodes[static_cast<std::size_t>(_showing)]) node->SetActive(false);
  // Set on closing, not on opening: a hint cut short by quitting is shown again next time.
  _seen |= Bit(_showing);
  _showing = Hint::None;
  Others::DataSaver::SaveProperty(HintsKey, _seen);
}

// Unscaled time from the hint's start: the pop-in, then the hand's loop.
void TutorialHints::Animate() {
  Engine::Node* node = _nodes[static_cast<std::size_t>(_showing)];
  if (!node) return;
  const float pop = _shownFor < kPopDuration ? _shownFor / kPopDuration : 1.0f;
  // Eases out from 0.7 to full size: 0.1 s in, pop is 0.5 and the scale already 0.925.
  node->SetLocalScale(glm::vec3(0.7f + 0.3f * (1.0f - (1.0f - pop) * (1.0f - pop))));
  if (_showing == Hint::Hold && _holdHand) {
    // Down and up again, resting between presses.
    const float phase = std::fmod(_shownFor, kPressPeriod) / kPressPeriod;
    // Only the first half of the period moves: at 0.3 s press is 1 and the scale 0.85, at 0.6 s it
    // is back to 1 and rests until 1.2 s.
    const float press = phase < 0.5f ? std::sin(phase * kTwoPi) : 0.0f;
    _holdHand->SetLocalScale(glm::vec3(1.0f - 0.15f * press));
  }
  if (_showing == Hint::Drag && _dragHand) {
    // Swings to both sides of home: dragSwing to the right at 0.4 s, home at 0.8 s, as far left at
    // 1.2 s.
    if (auto* rect = _dragHand->Get<Engine::RectTransform>())
      rect->SetAnchoredPosition(_dragHandHome +
                                glm::vec2(dragSwing * std::sin(_shownFor * kTwoPi / kSwingPeriod), 0.0f));
  }
}

}  // namespace Presentation
