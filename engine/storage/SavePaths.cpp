/*
 * Tries SDL's per-user folder first, then one under HOME, then a relative path, so the caller gets
 * a non-empty folder even without either.
 */
#include "engine/storage/SavePaths.h"

#include <cstdlib>

#include <SDL.h>

namespace Engine {

std::filesystem::path SavePaths::DefaultFolder() {
  if (char* pref = SDL_GetPrefPath("Rappel", "Rappel")) {
    std::filesystem::path folder(pref);
    SDL_free(pref);
    return folder;
  }
  // An empty HOME counts as unset; joined as it is, it would give a relative path.
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "Rappel";
  return std::filesystem::path("Rappel");
}

}  // namespace Engine
