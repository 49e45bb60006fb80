#pragma once
// A position-based rope: particles integrated with Verlet and held together by distance
// constraints, solved by RopeSystem after LateUpdate with the frame's delta (substepped).
//
// Particle 0 is the rope's start, the last particle its end. Every segment is the current
// spacing long at rest (`spacing`, or a doubling of it past `maxParticles`) except the one
// next to the cursor end, which takes what is left of the rest length
// (0 < length <= spacing); a cursor grows or shortens the rope there by moving that segment
// and adding or removing particles. Segments resist stretching fully and compression only
// weakly (a rope does not push), which keeps big length changes from springing apart.
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

class RopeAttachment;
class RopeCollider;

enum class RopeEnd : unsigned char { Start, End };

class Rope : public Component {
 public:
  // --- settings (read at every step; `spacing` only when the rope is laid out) ----------
  float spacing = 0.25f;                  // m between particles at rest
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // m/s²
  float damping = 0.5f;                   // 1/s: v *= 1 / (1 + damping·dt)
  int iterations = 16;                    // constraint passes per substep
  float maxSubstep = 1.0f / 120.0f;       // s; a frame is cut into substeps no longer than this
  int maxSubsteps = 8;                    // a long frame uses longer substeps rather than more
  float radius = 0.03f;                   // m, thickness against rope colliders
  float maxSpeed = 40.0f;                 // m/s, caps what a violent correction may launch
  float compressionStiffness = 0.1f;      // 0..1, once per substep
  // At most this many particles (0: no limit). A rope that would need more coarsens: its
  // spacing doubles and every other particle goes, so a long rope costs no more than a short
  // one; it refines again once it is short enough for half the limit at the finer spacing.
  // Particles kept stay where they are, so nothing jumps. At least 3 when set; read when
  // the rope is laid out and when its length changes.
  int maxParticles = 0;
  // Test only the colliders near the rope (the same results, for less work). Off, every
  // substep tests every collider: the reference the filter is checked against.
  bool nearCollidersOnly = true;

  // Raised after each frame's simulation, once the particles are where this frame shows
  // them: whoever draws the rope copies them here, not a stage earlier, so the drawn ends
  // sit on their attachments' targets of this frame.
  Event<> OnSimulated;

  Rope();
  ~Rope() override;

  float RestLength() const { return _restLength; }
  // Rest distance between particles now, m: `spacing`, doubled for each coarsening.
  float CurrentSpacing() const { return _layoutSpacing; }
  // Sets the rest length, changing particles at `end` (see RopeCursor). Smooth: new
  // particles are placed on the rope's current line, nothing jumps.
  void SetRestLength(float length, RopeEnd end = RopeEnd::End);
  // Length measured along the particles now, m.
  float CurrentLength() const;

  // World positions, start to end, for drawing (valid until the next simulation step or
  // length change).
  std::span<const glm::vec3> Positions() const { return _positions; }
  int ParticleCount() const { return static_cast<int>(_positions.size()); }
  // Lays the particles out again: between the start and end attachments if both are on,
  // else straight down from the pinned end (or the rope's node), at rest, not moving.
  void ResetParticles();

  // One frame of simulation, `delta` seconds (RopeSystem calls it).
  void Simulate(float delta, std::span<RopeAttachment* const> attachments,
                std::span<RopeCollider* const> colliders);

  // Authored fields (RopeAssets.cpp).
  void ReadFields(Assets::FieldReader& fields);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RopeAttachment;
  float SegmentRest(int segment) const;
  void Resize(int segments, RopeEnd end, float length);
  int SpacingSteps(float length) const;
  void KeepWithinLimit();
  void Coarsen();
  void Refine();
  void Substep(float dt, float alpha, std::span<RopeAttachment* const> attachments,
               std::span<RopeCollider* const> colliders);
  void SolveDistances(bool forward);
  void Collide(bool applyFriction);
  void SweepParticles();
  void FindNearColliders(std::span<RopeCollider* const> colliders);
  std::size_t KeepNear(std::size_t at, int particle);
  void UseEveryCollider();
  void ShiftSegment(int segment, const glm::vec3& shift);
  void LayOut(std::span<RopeAttachment* const> attachments);

  float _restLength = 5.0f;
  float _baseSpacing = 0.25f;    // `spacing` when the particles were laid out
  float _layoutSpacing = 0.25f;  // that, doubled for each coarsening
  bool _partialAtStart = false;  // which end carries the partial segment
  bool _laidOut = false;
  float _lastDt = 0.0f;
  std::vector<glm::vec3> _positions;
  std::vector<glm::vec3> _previous;
  std::vector<float> _inverseMass;  // 0 while pinned

  // The colliders a substep tests, in the system's order: those whose bounds come within
  // `radius` of a box around every particle's position and previous position, so a rope's
  // cost does not grow with colliders far from it (a tall building's other floors). The
  // distance solver keeps particles inside that box (each correction moves a particle
  // towards its neighbour), so only a push can take one out; one that does switches the
  // rest of the substep to every collider. Either way the results are those of testing all.
  struct NearCollider {
    const RopeCollider* collider;
    // Its world bounds grown by the rope's radius: a point or segment wholly outside them
    // cannot touch it (the collider's own first test, made here without a call).
    glm::vec3 low, high;
    std::size_t index;  // in _colliders
  };
  std::span<RopeCollider* const> _colliders;  // every collider, this substep
  std::vector<NearCollider> _near;
  glm::vec3 _nearLow{0.0f}, _nearHigh{0.0f};    // the box they were chosen for
  glm::vec3 _reachLow{0.0f}, _reachHigh{0.0f};  // the union of their grown bounds
  std::vector<std::uint8_t> _sides;             // Collide's scratch: each particle's faces of the reach

  void AddNear(std::size_t index);
};

}  // namespace Engine
