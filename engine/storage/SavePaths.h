#pragma once
// Where the save file lives on this machine.
#include <filesystem>
#include <string>

namespace Engine {

class SavePaths {
 public:
  // What the per-user folder is chosen from: the environment's values (empty when unset) and
  // the account's home folder from the user database.
  struct Environment {
    std::string xdgDataHome;
    std::string home;
    std::string accountHome;
  };

  // The per-user save folder, as SDL_GetPrefPath("Rappel", "Rappel") names it on Linux:
  // <base>/Rappel/Rappel, where <base> is $XDG_DATA_HOME, else $HOME/.local/share. A base that
  // cannot hold folders (a file, a relative path) is passed over for the next one; without
  // HOME the account's home folder stands in. Whatever was passed over is logged, with where
  // the saves go instead.
  static std::filesystem::path DefaultFolder();
  // The choice itself; `notice` says what was passed over and where saves go (empty when
  // nothing was).
  static std::filesystem::path FolderFor(const Environment& environment, std::string& notice);
  // The store's file inside `folder`.
  static std::filesystem::path SaveFile(const std::filesystem::path& folder) { return folder / "save.json"; }
};

}  // namespace Engine
