#pragma once
// Short-lived sprites or meshes emitted from a node: bursts at set times and a steady rate,
// random start values within ranges, colour over lifetime and gravity. The scene's
// ParticleManager steps every enabled system in FrameStage::Particles, headless too, so
// durations and playing state behave the same in tests as on screen.
//
// A system with playOnAwake restarts from time 0 every time it is enabled (its node
// activated). Non-looping systems stop emitting at `duration` and stop playing once their
// last particle has died. Particle storage is sized once (maxParticles): steady playing
// allocates nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine::Assets {
class FieldReader;
}

namespace Engine {

// A value drawn uniformly from [min, max] for each particle.
struct ValueRange {
  float min = 0.0f;
  float max = 0.0f;
};

struct ParticleBurst {
  float time = 0.0f;  // seconds from the start of a cycle
  int count = 10;
  void ReadFields(Assets::FieldReader& fields);
};

struct ColorKey {
  float time = 0.0f;  // normalized age in [0, 1]
  glm::vec4 color{1.0f};
  void ReadFields(Assets::FieldReader& fields);
};

// Piecewise-linear colour over [0, 1]; no keys is constant white.
struct ColorGradient {
  std::vector<ColorKey> keys;  // sorted by time
  glm::vec4 Evaluate(float t) const;
};

enum class SimulationSpace : std::uint8_t { Local, World };
// Point: from the origin in every direction. Sphere: from inside `radius`, outwards.
// Cone: from a disc of `radius` across +Z, within `angle` degrees of +Z.
enum class EmitterShape : std::uint8_t { Point, Sphere, Cone };
enum class ParticleRenderMode : std::uint8_t { Billboard, Mesh };

struct Particle {
  glm::vec3 position;  // in the simulation space
  glm::vec3 velocity;  // units per second, simulation space
  glm::vec4 startColor;
  glm::vec4 color;  // start colour times colour over lifetime
  float age;        // seconds
  float lifetime;   // seconds
  float size;       // world units (billboard edge, or mesh scale)
};

class ParticleSystem : public Component {
 public:
  // --- authored settings ----------------------------------------------------------------
  float duration = 1.0f;  // seconds of one cycle
  bool loop = false;
  bool playOnAwake = true;
  float rateOverTime = 0.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  ValueRange startLifetime{1.0f, 1.0f};  // seconds
  ValueRange startSpeed{5.0f, 5.0f};     // units per second
  ValueRange startSize{0.1f, 0.1f};      // world units
  ColorGradient colorOverLifetime;
  float gravityModifier = 0.0f;  // multiples of 9.81 units/s² downwards
  SimulationSpace simulationSpace = SimulationSpace::Local;
  EmitterShape shape = EmitterShape::Cone;
  float shapeRadius = 0.0f;  // world units
  float shapeAngle = 25.0f;  // degrees (cone)
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  int maxParticles = 256;
  std::uint64_t randomSeed = 0;  // 0: a seed from the order systems were created in

  ParticleSystem();

  glm::vec4 StartColor() const { return _startColor; }
  void SetStartColor(const glm::vec4& color) { _startColor = color; }

  const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
  // The mesh each particle is drawn as in ParticleRenderMode::Mesh.
  void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
  // Null means the renderer's default particle look (unlit, alpha blended).
  const std::shared_ptr<const Material>& GetSharedMaterial() const { return _material; }
  void SetSharedMaterial(std::shared_ptr<const Material> material) { _material = std::move(material); }

  // --- playback -------------------------------------------------------------------------
  // Starts (or resumes) emitting; a finished non-looping system starts again from 0.
  void Play();
  // Stops emitting; with `clear` the live particles vanish too.
  void Stop(bool clear = false);
  void Clear() { _particles.clear(); }
  bool IsPlaying() const { return _playing; }
  bool IsEmitting() const { return _playing && _emitting; }
  // Playing or still has particles.
  bool IsAlive() const { return _playing || !_particles.empty(); }
  float Duration() const { return duration; }
  // Seconds into the current cycle.
  float Time() const { return _time; }
  // Moves the play head: bursts at or after `time` fire again; SetTime(0) restarts a cycle.
  void SetTime(float time);

  // Multiplies every system's rate and burst counts (the player's reduced motion calms the
  // effects); a burst of one or more keeps at least one particle. 1 leaves them as authored.
  static inline float emissionScale = 1.0f;
  static int ScaledCount(int count);

  // Emits `count` particles now (capped by maxParticles).
  void Emit(int count);
  std::size_t ParticleCount() const { return _particles.size(); }
  std::span<const Particle> Particles() const { return _particles; }

  // Advances the simulation; the ParticleManager calls it each frame with Time::Delta().
  void Simulate(float dt);

  // Authored: the public fields (ranges as a number or [min, max]), startColor, mesh
  // (primitive name), material (asset path).
  void ReadFields(Assets::FieldReader& fields);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void EnsureCapacity();
  void EmitOne(const glm::mat4& toWorld);
  void RunEmission(float from, float to, const glm::mat4& toWorld);

  std::vector<Particle> _particles;
  std::shared_ptr<const Mesh> _mesh;
  std::shared_ptr<const Material> _material;
  glm::vec4 _startColor{1.0f};
  Random _random;
  float _time = 0.0f;
  float _emitDebt = 0.0f;  // fractional particles carried between steps
  std::size_t _nextBurst = 0;
  bool _playing = false;
  bool _emitting = false;
};

}  // namespace Engine
