/*
 * Turns the live scene into the plain data the bot plans with. The constructor looks up the robber
 * and the scene's anchor nodes once; any that is not found stays null, and the methods check for
 * it. Observe rebuilds the world's hazards, goals and beams from the active children of Additions,
 * sending each child to the helper for its kind. Track has to run every frame between those looks:
 * it keeps the last two yaws of each sweeping searchlight, and ObserveHelicopter needs both to
 * tell where in its swing a light is and which way it turns.
 */
#include "app/bot/LevelView.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Hash.h"
#include "engine/core/Node.h"
#include "engine/core/Rotation.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/RectTransform.h"
#include "game/character/controller/CharacterController.h"
#include "game/character/input/InputHandler.h"
#include "game/character/states/BoostState.h"
#include "game/character/states/MoveState.h"
#include "game/foundation/Tag.h"
#include "game/obstacles/helicopter/Helicopter.h"
#include "game/obstacles/loot/Bonus.h"
#include "game/obstacles/police/Police.h"

namespace App::Bot {

using Gameplay::Obstacles::Bonus;
using Gameplay::Obstacles::Helicopter;
using Gameplay::Obstacles::Police;

namespace {

// Angles are read back in one turn, but a sweep is compared with bounds that may lie on both sides
// of zero. A normalized 350 becomes -10, while 180 itself stays 180.
float SignedDegrees(float degrees) {
  degrees = Engine::NormalizeDegrees(degrees);
  return degrees > 180.0f ? degrees - 360.0f : degrees;
}

// The fraction of a leg at which the sweep's ease reaches `s` (eases of a sweep rise
// monotonically from 0 to 1).
float InverseEase(Engine::Ease ease, float s) {
  // Bisection, which works for any rising ease without a formula for its inverse. 24 halvings
  // shrink the interval to about 0.00000006, near the resolution of a float close to 1. A flat or
  // falling ease would have no single answer.
  float lo = 0.0f;
  float hi = 1.0f;
  for (int i = 0; i < 24; ++i) {
    const float mid = 0.5f * (lo + hi);
    if (Engine::EvaluateEase(ease, mid) < s)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5f * (lo + hi);
}

// Null when the node has no collider, so callers test the result before they use it.
const Engine::Collider* FirstCollider(const Engine::Node& node) { return node.Get<Engine::Collider>(); }

// The first node of the subtree tagged `tag` that carries a collider.
const Engine::Node* FindTagged(const Engine::Node& root, std::string_view tag) {
  // Depth first, the node itself before its children. A tagged node without a collider does not
  // end the search. Inactive nodes are found too, which lets a volume that is still switched off
  // be located; callers that care test the activity themselves.
  if (root.CompareTag(tag) && FirstCollider(root)) return &root;
  for (std::size_t i = 0; i < root.ChildCount(); ++i)
    if (const Engine::Node* found = FindTagged(*root.Child(i), tag)) return found;
  return nullptr;
}

// Colliders tagged "Obstacle" of something that is neither an officer nor a helicopter:
// solid ones stop the robber (air conditioners); a volume catches him.
void CollectObstacles(const Engine::Node& node, FacadeWorld& world) {
  // An inactive node hides its whole subtree. A disabled collider further down drops just its own
  // node: the children are still visited.
  if (!node.ActiveInHierarchy()) return;
  if (node.CompareTag(Constants::Tag::Obstacle))
    if (const Engine::Collider* collider = FirstCollider(node); collider && collider->IsEnabled())
      world.hazards.push_back(
          {ColliderBox(node), collider->IsTrigger() ? HazardKind::Police : HazardKind::Conditioner});
  for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectObstacles(*node.Child(i), world);
}

// The state names of the robber's logic machine, hashed at compile time so that State() compares
// integers. Renaming a state there without changing it here makes State() return Unknown.
constexpr std::int32_t kRoofRest = Engine::StringToHash("RoofRest");
constexpr std::int32_t kRoofJump = Engine::StringToHash("RoofJump");
constexpr std::int32_t kMove = Engine::StringToHash("Move");
constexpr std::int32_t kBoost = Engine::StringToHash("Boost");
constexpr std::int32_t kPickBonus = Engine::StringToHash("PickBonus");
constexpr std::int32_t kCaught = Engine::StringToHash("Caught");
constexpr std::int32_t kLose = Engine::StringToHash("Lose");
constexpr std::int32_t kVictory = Engine::StringToHash("Victory");

// Where a touch surely lands: the core of a volume that may be turned (an officer leaning
// out), its centre with a share of its own size; the bounds of a turned box reach past it.
FacadeBox CoreBox(const Engine::Node& node) {
  // Starts from the full bounds and, for a box, caps each half extent at 35% of the box's own
  // scaled size. A 2 by 1 box turned 45 degrees in the facade plane has bounds of about 1.06 each
  // way from its centre; the cap leaves 0.7 by 0.35. Spheres and capsules keep their full bounds.
  const FacadeBox bounds = ColliderBox(node);
  const glm::vec2 centre = (bounds.min + bounds.max) * 0.5f;
  glm::vec2 half = (bounds.max - bounds.min) * 0.5f;
  if (const auto* box = dynamic_cast<const Engine::BoxCollider*>(FirstCollider(node))) {
    const glm::vec3 scale = node.LossyScale();
    // The smaller of the two wins, so a box turned edge-on, whose bounds are already narrower than
    // the cap, is not widened again.
    half = glm::min(half,
                    glm::vec2(box->Size().x * std::abs(scale.x), box->Size().y * std::abs(scale.y)) * 0.35f);
  }
  return {centre - half, centre + half};
}

}  // namespace

// Builds a local box around the shape, carries its corners into the world and takes their
// extremes. For a turned sphere or capsule the result can be larger than the shape, never smaller.
// A node without a collider gives an empty box at its own position.
FacadeBox ColliderBox(const Engine::Node& node, float* zMin, float* zMax) {
  const Engine::Collider* collider = FirstCollider(node);
  glm::vec3 lo(node.Position());
  glm::vec3 hi(lo);
  if (collider) {
    glm::vec3 half(0.0f);
    switch (collider->Shape()) {
      case Engine::ColliderShape::Box:
        half = static_cast<const Engine::BoxCollider*>(collider)->Size() * 0.5f;
        break;
      case Engine::ColliderShape::Sphere:
        half = glm::vec3(static_cast<const Engine::SphereCollider*>(collider)->Radius());
        break;
      case Engine::ColliderShape::Capsule: {
        const auto* capsule = static_cast<const Engine::CapsuleCollider*>(collider);
        half = glm::vec3(capsule->Radius());
        // Direction() is the index of the capsule's long axis. A height below twice the radius
        // still leaves a ball of that radius, hence the maximum.
        half[capsule->Direction()] = std::max(capsule->Height() * 0.5f, capsule->Radius());
        break;
      }
    }
    bool first = true;
    // The three low bits of i choose the sign on each axis: i = 5 is +x, -y, +z, so 0 to 7 visits
    // each corner once.
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner =
          collider->Center() +
          glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
      const glm::vec3 world = node.TransformPoint(corner);
      // The first corner replaces the node's position instead of joining it. Otherwise a collider
      // whose centre is offset would have its bounds stretched back to the node's origin.
      lo = first ? world : glm::min(lo, world);
      hi = first ? world : glm::max(hi, world);
      first = false;
    }
  }
  if (zMin) *zMin = lo.z;
  if (zMax) *zMax = hi.z;
  return {{lo.x, lo.y}, {hi.x, hi.y}};
}

// The nodes are kept as plain pointers and not looked up again, so the view must not be used after
// the scene that owns them is gone.
LevelView::LevelView(Engine::Scene& scene, Engine::Di::Container& container) {
  _character = container.TryResolve<Gameplay::Character::CharacterController>();
  if (_character) _logic = _character->GetNode().Get<Engine::Animator>();
  _additions = scene.Find("Additions");
  _building = scene.Find("Building");
  if (Engine::Node* ui = scene.Find("UI")) {
    _start = ui->FindChild("Menu/Start");
    _continue = ui->FindChild("Complete/Card/Continue");
    _retry = ui->FindChild("GameOver/Card/Retry");
  }
  _lights.reserve(16);
}

// Reads layer 0 of the logic animator. Resting and jumping on the roof are one state to the bot; a
// missing animator or a state not listed here gives Unknown.
RobberState LevelView::State() const {
  if (!_logic) return RobberState::Unknown;
  const std::int32_t state = _logic->GetCurrentStateInfo(0).shortNameHash;
  if (state == kRoofRest || state == kRoofJump) return RobberState::Roof;
  if (state == kMove) return RobberState::Move;
  if (state == kBoost) return RobberState::Boost;
  if (state == kPickBonus) return RobberState::Pick;
  if (state == kCaught) return RobberState::Caught;
  if (state == kLose) return RobberState::Lost;
  if (state == kVictory) return RobberState::Won;
  return RobberState::Unknown;
}

glm::vec3 LevelView::RobberPosition() const { return _character ? _character->Position() : glm::vec3(0.0f); }

glm::vec2 LevelView::ScreenSize() const { return Gameplay::Character::InputHandler::ScreenSize(); }

// Every early return hands back the default button, which is not visible. Corners 0 and 2 are
// opposite, so their difference gives the size and their mean the centre.
ScreenButton LevelView::Button(const Engine::Node* node) {
  ScreenButton button;
  if (!node || !node->ActiveInHierarchy()) return button;
  const auto* rect = node->Get<Engine::RectTransform>();
  if (!rect) return button;
  glm::vec2 corners[4];
  rect->ScreenCorners(corners);
  // A card still held back before its pop-in (the game-over card waits for the fall) has no
  // size yet: a press there would land on nothing.
  const glm::vec2 size = glm::abs(corners[2] - corners[0]);
  if (size.x < 1.0f || size.y < 1.0f) return button;
  button.visible = true;
  button.centre = (corners[0] + corners[2]) * 0.5f;
  return button;
}

// The pointer leads into _lights and holds until that vector grows or is pruned.
LevelView::TrackedLight* LevelView::Tracked(const Helicopter* helicopter) {
  for (TrackedLight& light : _lights)
    if (light.helicopter == helicopter) return &light;
  return nullptr;
}

const LevelView::TrackedLight* LevelView::Tracked(const Helicopter* helicopter) const {
  for (const TrackedLight& light : _lights)
    if (light.helicopter == helicopter) return &light;
  return nullptr;
}

// Marks every entry dead, revives those whose helicopter is still active under Additions, then
// erases the rest. A pooled helicopter that was seen inactive therefore starts with a fresh entry
// when it returns.
void LevelView::Track() {
  if (!_additions) return;
  for (TrackedLight& light : _lights) light.alive = false;
  for (std::size_t i = 0; i < _additions->ChildCount(); ++i) {
    const Engine::Node& node = *_additions->Child(i);
    if (!node.ActiveInHierarchy()) continue;
    const auto* helicopter = node.Get<Helicopter>();
    if (!helicopter || helicopter->SpotLights().empty()) continue;
    TrackedLight* light = Tracked(helicopter);
    if (!light) {
      _lights.push_back({helicopter});
      // The push may have moved the vector's storage, so the pointer is taken from the vector
      // afterwards.
      light = &_lights.back();
    }
    light->alive = true;
    if (helicopter->CurrentPhase() != Helicopter::Phase::Sweeping) {
      // Outside a sweep the stored yaw goes stale. Starting again from 0 demands two new sweeping
      // frames before the two yaws are compared.
      light->seen = 0;
      continue;
    }
    // On the first sweeping frame previousYaw receives a leftover value; on the second both yaws
    // come from this sweep, and seen reaches 2.
    light->previousYaw = light->yaw;
    light->yaw = SignedDegrees(helicopter->SpotLights().front()->LocalEulerAngles().y);
    light->seen = std::min(light->seen + 1, 2);
  }
  // Helicopters gone back to the pool are forgotten.
  std::erase_if(_lights, [](const TrackedLight& light) { return !light.alive; });
}

// The lists are emptied first, so nothing from the previous look survives. Without Additions the
// robber, his moves and the finish are still filled in, and the lists stay empty.
void LevelView::Observe(FacadeWorld& world) {
  world.hazards.clear();
  world.beams.clear();
  world.goals.clear();
  world.sleepingKicks.clear();
  world.robber = RobberPosition();
  ObserveMoves(world.moves);
  world.finishY = FinishHeight();
  if (!_additions) return;
  for (std::size_t i = 0; i < _additions->ChildCount(); ++i) {
    const Engine::Node& node = *_additions->Child(i);
    if (!node.ActiveInHierarchy()) continue;
    // Each child takes the first role that fits. Obstacles are collected just from children that
    // are no officer, helicopter or loot, so an officer's or helicopter's own volumes are not
    // entered twice.
    if (node.Get<Police>()) {
      ObserveOfficer(node, world);
    } else if (const auto* helicopter = node.Get<Helicopter>()) {
      ObserveHelicopter(*helicopter, world);
    } else if (const auto* bonus = node.Get<Bonus>()) {
      if (const Engine::Node* volume = FindTagged(node, Constants::Tag::Bonus)) {
        const glm::vec3 snap = bonus->SnapPosition();
        world.goals.push_back({Goal::Kind::Loot, CoreBox(*volume), ColliderBox(*volume), {snap.x, snap.y}});
      }
    } else {
      CollectObstacles(node, world);
    }
  }
}

// Adds the officer's spot as a hazard and his kick volume as a goal or a sleeping kick. The caller
// has already checked that the node carries a Police component.
void LevelView::ObserveOfficer(const Engine::Node& node, FacadeWorld& world) const {
  const Police& police = *node.Get<Police>();
  // The spot: lit, or about to be (he is leaning out, or the lean-out's wait still runs after a
  // kick): where it is placed. Not yet woken: anywhere his authored range allows.
  if (Engine::Node* projector = police.Projector(); projector && FirstCollider(*projector)) {
    const bool placed = projector->ActiveInHierarchy() || police.IsActive() || police.IsComing();
    if (placed) {
      world.hazards.push_back({ColliderBox(*projector), HazardKind::Police});
    } else if (police.direction != 0 && police.ComeTrigger() && police.ComeTrigger()->ActiveInHierarchy()) {
      const FacadeBox now = ColliderBox(*projector);
      // The box was measured with the projector at this local x, so each end of the range is
      // reached by a shift relative to it. With current x 1, direction 1 and a range of 2 to 4,
      // the ends are -2 and -4 and the shifts -3 and -5.
      const float current = projector->LocalPosition().x;
      const Engine::Node* parent = projector->Parent();
      FacadeBox range;
      for (int end = 0; end < 2; ++end) {
        const float distance = end == 0 ? police.LightRange().min : police.LightRange().max;
        const float x = distance * static_cast<float>(-police.direction);
        const glm::vec3 shift = parent ? parent->TransformDirection({x - current, 0.0f, 0.0f})
                                       : glm::vec3(x - current, 0.0f, 0.0f);
        const FacadeBox moved{now.min + glm::vec2(shift), now.max + glm::vec2(shift)};
        // The first end is assigned, not united, so that the default box does not become part of
        // the range.
        range = end == 0 ? moved : range.Union(moved);
      }
      world.hazards.push_back({range, HazardKind::Police});
    }
  }
  const Engine::Node* kick = FindTagged(node, Constants::Tag::Booster);
  if (!kick) return;
  float zMin = 0.0f;
  float zMax = 0.0f;
  const FacadeBox bounds = ColliderBox(*kick, &zMin, &zMax);
  const FacadeBox box = CoreBox(*kick);
  if (police.IsActive()) {
    // A kick counts as a goal when its depth overlaps the robber's own depth range; one that lies
    // wholly in front of or behind him is left out.
    if (zMin < world.moves.zFar && zMax > world.moves.zNear)
      world.goals.push_back({Goal::Kind::Kick, box, bounds.Grown(0.1f), {}});
  } else if (police.ComeTrigger() && police.ComeTrigger()->ActiveInHierarchy()) {
    // Leaning out, the kick volume comes forward and sideways by about its own size.
    world.sleepingKicks.push_back(bounds.Grown(0.4f));
  }
}

// The helicopter's trigger is a hazard in every phase while it is active, so it is added before
// the Locked phase returns without a beam.
void LevelView::ObserveHelicopter(const Helicopter& helicopter, FacadeWorld& world) const {
  if (helicopter.SpotLights().empty()) return;
  const Engine::Node& light = *helicopter.SpotLights().front();
  const Helicopter::Phase phase = helicopter.CurrentPhase();
  if (helicopter.Trigger().ActiveInHierarchy())
    world.hazards.push_back({ColliderBox(helicopter.Trigger()), HazardKind::Helicopter});
  if (phase == Helicopter::Phase::Locked) return;

  Beam beam;
  const auto& sweep = helicopter.LightAnimation();
  beam.radius = helicopter.Radius();
  beam.minYaw = sweep.widthAngleBounds.min;
  beam.maxYaw = sweep.widthAngleBounds.max;
  beam.legDuration = sweep.duration;
  beam.ease = sweep.ease;
  const glm::vec3 euler = light.LocalEulerAngles();
  beam.pitch = SignedDegrees(euler.x);
  beam.roll = SignedDegrees(euler.z);
  if (phase == Helicopter::Phase::Sweeping) {
    beam.origin = light.Position();
    beam.parentRotation = light.Parent() ? light.Parent()->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  } else {
    // Still on its way in: where the light will hang once the helicopter has arrived. The
    // body that flies in (the helicopter's child the light hangs under) comes to rest on the
    // helicopter's own origin, unturned.
    const Engine::Node& root = helicopter.GetNode();
    // Climbs from the light to the node directly below the helicopter's root.
    const Engine::Node* body = &light;
    while (body->Parent() && body->Parent() != &root) body = body->Parent();
    // The light's place relative to the body is applied straight to the root, as if the body had
    // no offset or turn of its own. The rotation below is carried over in the same way.
    const glm::vec3 inBody = body->InverseTransformPoint(light.Position());
    beam.origin = root.TransformPoint(inBody);
    const glm::quat parentInBody =
        glm::inverse(body->Rotation()) *
        (light.Parent() ? light.Parent()->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    beam.parentRotation = root.Rotation() * parentInBody;
  }
  const TrackedLight* tracked = Tracked(&helicopter);
  // The phase is set after two sweeping frames that show movement. The test for different bounds
  // also guards the division below.
  if (phase == Helicopter::Phase::Sweeping && tracked && tracked->seen >= 2 &&
      tracked->yaw != tracked->previousYaw && beam.maxYaw != beam.minYaw) {
    const float s = std::clamp((tracked->yaw - beam.minYaw) / (beam.maxYaw - beam.minYaw), 0.0f, 1.0f);
    const float u = InverseEase(beam.ease, s);
    // Comparing both directions keeps this right when the authored bounds run from high to low.
    const bool forward = (tracked->yaw > tracked->previousYaw) == (beam.maxYaw > beam.minYaw);
    beam.phaseKnown = true;
    // The phase counts seconds over a full cycle of two legs, the way back taken as the mirror of
    // the way out. With bounds -30 to 30, a linear ease and legs of 4 seconds, yaw 0 is at 2
    // seconds going out and at 6 coming back.
    beam.phase = forward ? u * beam.legDuration : (2.0f - u) * beam.legDuration;
  }
  world.beams.push_back(beam);
}

// Whatever is missing, be it the robber, a state or the capsule, leaves its fields of `moves` as
// they were.
void LevelView::ObserveMoves(Moves& moves) const {
  if (!_character) return;
  if (_logic) {
    if (const auto* move = _logic->GetBehaviour<Gameplay::Character::MoveState>()) {
      moves.downSpeed = move->downSpeed;
      moves.widthSpeed = move->widthSpeed;
      moves.widthSensitivity = move->widthSensitivity;
      moves.widthMin = move->widthBounds.min;
      moves.widthMax = move->widthBounds.max;
    }
    if (const auto* boost = _logic->GetBehaviour<Gameplay::Character::FSM::BoostState>()) {
      moves.boostSpeed = boost->downSpeed;
      moves.boostDistance = boost->downDistance;
    }
  }
  if (const auto* capsule = _character->GetNode().Get<Engine::CapsuleCollider>()) {
    moves.halfWidth = capsule->Radius();
    moves.height = capsule->Height();
  }
}

// The top edge of the finish volume, or 0 when there is no building or no tagged finish.
float LevelView::FinishHeight() const {
  if (!_building) return 0.0f;
  const Engine::Node* finish = FindTagged(*_building, Constants::Tag::Finish);
  return finish ? ColliderBox(*finish).max.y : 0.0f;
}

}  // namespace App::Bot
