// Shared test entry point: quiet info logs, deterministic random source.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Engine::Log::SetInfoEnabled(false);
  Engine::Random::Global().Seed(1234);
  return RUN_ALL_TESTS();
}
