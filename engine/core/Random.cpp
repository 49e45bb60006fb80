/*
 * Expands a seed into two state words and derives integers and floats from one shared 64-bit step,
 * so each draw moves the same sequence on.
 */
#include "engine/core/Random.h"

namespace Engine {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
  // Stored first, because SplitMix advances its argument.
  _seed = seed;
  _state[0] = SplitMix(seed);
  _state[1] = SplitMix(seed);
}

void Random::SeedStream(std::uint64_t stream) {
  // A stream starts from _seed, not from the current state, so earlier draws have no effect on it.
  std::uint64_t mixed = stream;
  std::uint64_t x = _seed ^ SplitMix(mixed);
  _state[0] = SplitMix(x);
  _state[1] = SplitMix(x);
}

// xorshift128+: fast, small state, good enough for gameplay variety.
std::uint64_t Random::NextBits() {
  std::uint64_t s1 = _state[0];
  const std::uint64_t s0 = _state[1];
  _state[0] = s0;
  s1 ^= s1 << 23;
  _state[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return _state[1] + s0;
}

int Random::Range(int min, int maxExclusive) {
  // Returns without drawing, so the sequence does not advance.
  if (maxExclusive <= min) return min;
  // Widened before subtracting, as the span of the full int range overflows int. Range(2, 5) has
  // span 3 and yields 2, 3 or 4.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(NextBits() % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 reaches both 0 and 1 exactly.
  return static_cast<float>(NextBits() >> 40) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Random& Random::Global() {
  static Random instance;
  return instance;
}

}  // namespace Engine
