/*
 * Emits, ages and moves the particles of one emitter. Simulate does the per-frame work: it moves
 * and removes what is alive, then advances the cycle clock and hands each slice of time to
 * RunEmission, which turns the rate and the due bursts into EmitOne calls. EmitOne alone adds
 * particles, so the cap is enforced there. Burst playback relies on `bursts` being sorted by time
 * with `_nextBurst` at the first one still to fire, which SetTime re-establishes. Enabling
 * registers the system with the scene's ParticleManager, and disabling removes it and clears its
 * particles.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleManager.h"

namespace Engine {

namespace {

constexpr float kGravity = 9.81f;
// A frame longer than this many cycles is not worth replaying cycle by cycle.
constexpr int kMaxCyclesPerStep = 4;

// The counter is raised before use, so the first seed is not 0, and the odd multiplier maps
// different counts to different 64-bit seeds. The atomic keeps systems built on different threads
// from sharing one.
std::uint64_t NextAutoSeed() {
  static std::atomic<std::uint64_t> counter{0};
  return 0x9E3779B97F4A7C15ull * (++counter);
}

// A uniform z with a uniform angle around it covers the sphere evenly; drawing two angles instead
// would crowd the poles.
glm::vec3 RandomUnitVector(Random& random) {
  const float z = random.Range(-1.0f, 1.0f);
  const float a = random.Range(0.0f, glm::two_pi<float>());
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

// Equal bounds use up no random number, so turning a constant into a range shifts every later draw
// of a seeded system. Bounds in the wrong order are swapped.
float Sample(Random& random, const ValueRange& range) {
  return range.min == range.max
             ? range.min
             : random.Range(std::min(range.min, range.max), std::max(range.min, range.max));
}

}  // namespace

glm::vec4 ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return glm::vec4(1.0f);
  if (t <= keys.front().time) return keys.front().color;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const ColorKey& a = keys[i - 1];
      const ColorKey& b = keys[i];
      const float span = b.time - a.time;
      // With keys at 0.2 and 0.6, t = 0.5 gives f = 0.3 / 0.4 = 0.75, three quarters of the way to
      // the second colour.
      const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
      return a.color + (b.color - a.color) * f;
    }
  }
  return keys.back().color;
}

ParticleSystem::ParticleSystem() : _random(NextAutoSeed()) {}

void ParticleSystem::Awake() {
  if (randomSeed != 0) _random.Seed(randomSeed);
  EnsureCapacity();
}

// Storage only grows. It is checked again before emitting because maxParticles is public and may
// have been raised since Awake; EmitOne's push_back then stays within the reservation.
void ParticleSystem::EnsureCapacity() {
  const auto capacity = static_cast<std::size_t>(std::max(maxParticles, 0));
  if (_particles.capacity() < capacity) _particles.reserve(capacity);
}

void ParticleSystem::OnEnable() {
  GetScene().GetOrAddSystem<ParticleManager>().Register(*this);
  if (playOnAwake) {
    Clear();
    SetTime(0.0f);
    _playing = true;
    _emitting = true;
  }
}

void ParticleSystem::OnDisable() {
  GetScene().GetOrAddSystem<ParticleManager>().Unregister(*this);
  // Particles never outlive their object; a re-enabled system starts clean.
  Stop(true);
}

void ParticleSystem::Play() {
  if (_playing && _emitting) return;
  if (!loop && _time >= duration) SetTime(0.0f);
  std::sort(bursts.begin(), bursts.end(),
            [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  _playing = true;
  _emitting = true;
}

// Without `clear`, the remaining particles still move and die, as Simulate handles them before it
// looks at `_playing`. The clock and `_nextBurst` stay put, so Play resumes mid-cycle.
void ParticleSystem::Stop(bool clear) {
  _playing = false;
  _emitting = false;
  if (clear) Clear();
}

void ParticleSystem::SetTime(float time) {
  _time = std::clamp(time, 0.0f, std::max(duration, 0.0f));
  // Simulate wraps a looping cycle through here, so a leftover fraction is dropped at each wrap: a
  // rate of 2.5 over a one-second cycle gives 2 particles per cycle.
  _emitDebt = 0.0f;
  std::sort(bursts.begin(), bursts.end(),
            [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  _nextBurst = 0;
  while (_nextBurst < bursts.size() && bursts[_nextBurst].time < _time) ++_nextBurst;
}

// Works on a stopped system too: the new particles make IsAlive true, so the manager steps them
// until they die. emissionScale is not applied.
void ParticleSystem::Emit(int count) {
  EnsureCapacity();
  const glm::mat4 toWorld = GetNode().LocalToWorld();
  for (int i = 0; i < count; ++i) EmitOne(toWorld);
}

void ParticleSystem::EmitOne(const glm::mat4& toWorld) {
  // A particle over the cap is dropped, not postponed: RunEmission pays off its debt either way.
  if (_particles.size() >= static_cast<std::size_t>(std::max(maxParticles, 0))) return;
  glm::vec3 position(0.0f);
  glm::vec3 direction(0.0f, 0.0f, 1.0f);
  switch (shape) {
    case EmitterShape::Point:
      direction = RandomUnitVector(_random);
      break;
    case EmitterShape::Sphere:
      direction = RandomUnitVector(_random);
      // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius, which
      // encloses an eighth of the sphere.
      position = direction * (shapeRadius * std::cbrt(_random.Value()));
      break;
    case EmitterShape::Cone: {
      const float a = _random.Range(0.0f, glm::two_pi<float>());
      const float r = std::sqrt(_random.Value());  // uniform over the disc
      const glm::vec2 onDisc(r * std::cos(a), r * std::sin(a));
      position = glm::vec3(onDisc * shapeRadius, 0.0f);
      // Particles from the rim leave at the full angle, from the centre straight ahead;
      // a point cone (radius 0) spreads uniformly within the angle.
      const float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
      const glm::vec2 tilt = shapeRadius > 0.0f ? onDisc : glm::vec2(std::cos(a), std::sin(a)) * r;
      direction = glm::normalize(glm::vec3(tilt * spread, 1.0f));
      break;
    }
  }
  const float speed = Sample(_random, startSpeed);
  Particle p;
  if (simulationSpace == SimulationSpace::World) {
    p.position = glm::vec3(toWorld * glm::vec4(position, 1.0f));
    // w = 0 leaves out the node's translation, and normalizing removes its scale, so startSpeed
    // holds in world units.
    p.velocity = glm::normalize(glm::vec3(toWorld * glm::vec4(direction, 0.0f))) * speed;
  } else {
    p.position = position;
    p.velocity = direction * speed;
  }
  p.startColor = _startColor;
  p.color = _startColor * colorOverLifetime.Evaluate(0.0f);
  p.age = 0.0f;
  // The floor keeps Simulate's age / lifetime from dividing by zero.
  p.lifetime = std::max(Sample(_random, startLifetime), 1e-4f);
  p.size = Sample(_random, startSize);
  _particles.push_back(p);
}

// Ten particles at scale 0.25 make 2.5, rounded to 3. At scale 0 a burst still emits one, while
// the steady rate falls silent.
int ParticleSystem::ScaledCount(int count) {
  if (count <= 0 || emissionScale == 1.0f) return count;
  return std::max(1,
                  static_cast<int>(std::lround(static_cast<float>(count) * std::max(emissionScale, 0.0f))));
}

void ParticleSystem::RunEmission(float from, float to, const glm::mat4& toWorld) {
  _emitDebt += rateOverTime * std::max(emissionScale, 0.0f) * std::max(to - from, 0.0f);
  // The tolerance keeps float time steps (0.1 + 0.1 + ...) from losing the last particle
  // of a cycle to rounding.
  while (_emitDebt >= 1.0f - 1e-4f) {
    EmitOne(toWorld);
    // The tolerance can leave the debt slightly below zero, so what was rounded up is paid back
    // later.
    _emitDebt -= 1.0f;
  }
  // A burst exactly at `to` fires now, and the advanced index keeps the next step, which starts at
  // that same time, from firing it again.
  while (_nextBurst < bursts.size() && bursts[_nextBurst].time <= to) {
    for (int i = 0, n = ScaledCount(bursts[_nextBurst].count); i < n; ++i) EmitOne(toWorld);
    ++_nextBurst;
  }
}

void ParticleSystem::Simulate(float dt) {
  // Age and move what is alive first; particles born this step start at age 0.
  glm::vec3 gravity(0.0f, -kGravity * gravityModifier, 0.0f);
  if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.0f)
    gravity = glm::inverse(GetNode().Rotation()) * gravity;
  for (std::size_t i = 0; i < _particles.size();) {
    Particle& p = _particles[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and `i` stays, so the moved one gets its own step next.
      p = _particles.back();
      _particles.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.color = p.startColor * colorOverLifetime.Evaluate(p.age / p.lifetime);
    ++i;
  }
  if (!_playing) return;
  if (_emitting) {
    EnsureCapacity();
    const glm::mat4 toWorld = GetNode().LocalToWorld();
    if (duration <= 0.0f) {  // a zero-length cycle emits its bursts once and ends
      RunEmission(0.0f, 0.0f, toWorld);
      _emitting = false;
    }
    float remaining = _emitting ? dt : 0.0f;
    // With a duration of 0.1 and a dt of 1, four cycles replay 0.4 seconds and the other 0.6 are
    // discarded.
    for (int cycle = 0; cycle < kMaxCyclesPerStep && remaining > 0.0f; ++cycle) {
      const float end = std::min(_time + remaining, duration);
      RunEmission(_time, end, toWorld);
      remaining -= end - _time;
      _time = end;
      if (_time < duration) break;
      if (!loop) {
        _emitting = false;
        break;
      }
      SetTime(0.0f);
    }
  }
  if (!_emitting && _particles.empty()) _playing = false;
}

}  // namespace Engine
