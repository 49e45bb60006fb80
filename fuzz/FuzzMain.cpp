// One libFuzzer executable: the target is chosen at build time (RAPPEL_FUZZ_TARGET).
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTargets.h"

namespace {
const Fuzz::Target* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_target = Fuzz::FindTarget(RAPPEL_FUZZ_TARGET);
  if (!g_target) {
    std::fprintf(stderr, "no fuzz target named \"%s\"\n", RAPPEL_FUZZ_TARGET);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_target->run(data, size);
  return 0;
}
