#pragma once
// Where the save file lives on this machine.
#include <filesystem>

namespace Engine {

class SavePaths {
 public:
  // The per-user save folder: SDL_GetPrefPath("Rappel", "Rappel"), or
  // $HOME/.local/share/Rappel when SDL cannot tell (or "./Rappel" without HOME).
  static std::filesystem::path DefaultFolder();
  // The store's file inside `folder`.
  static std::filesystem::path SaveFile(const std::filesystem::path& folder) { return folder / "save.json"; }
};

}  // namespace Engine
