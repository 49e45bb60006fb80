#pragma once
// A seeded pseudo-random source. The game draws from Random::Global(); the desktop runner
// seeds it from --seed so a headless run is reproducible.
#include <cstdint>

namespace Engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5EEDu) { Seed(seed); }

  void Seed(std::uint64_t seed);
  // Restarts the source on stream `stream` of its seed (the last Seed()): the same seed and
  // stream give the same draws, whatever was drawn before. The game starts each level on a
  // stream of its own, so what one level drew never changes the next.
  void SeedStream(std::uint64_t stream);

  // Integer in [min, maxExclusive); returns min when the range is empty.
  int Range(int min, int maxExclusive);
  // Float in [min, max], both ends included.
  float Range(float min, float max);
  // Float in [0, 1].
  float Value();

  std::uint64_t NextBits();

  static Random& Global();

 private:
  std::uint64_t _seed = 0;
  std::uint64_t _state[2] = {};
};

}  // namespace Engine
