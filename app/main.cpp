// The rappel executable: parses the desktop options and runs the game.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const App::ParseResult parsed = App::ParseOptions(arguments);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "rappel: %s\n%s", parsed.error.c_str(), App::Usage().c_str());
    return App::kExitBadData;
  }
  return App::Run(parsed.options);
}
