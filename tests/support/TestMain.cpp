// Shared test entry point: quiet info logs, deterministic random source, and the shipped
// strings in English (the texts tests read are the game's own).
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/StringTable.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Engine::Log::SetInfoEnabled(false);
  Engine::Random::Global().Seed(1234);
  Engine::StringTable::Global().LoadFolder(RAPPEL_TEST_SOURCE_DIR "/assets/strings");
  return RUN_ALL_TESTS();
}
