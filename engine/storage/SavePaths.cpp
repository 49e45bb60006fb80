#include "engine/storage/SavePaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine {

namespace {

constexpr const char* kOrganisation = "Rappel";
constexpr const char* kApplication = "Rappel";

// Empty when `base` can hold the save folder: absolute, and a folder or not there yet (the
// first save makes it). Otherwise why not.
std::string Unusable(const std::string& base) {
  if (base.empty()) return "not set";
  const std::filesystem::path path(base);
  if (!path.is_absolute()) return "not an absolute path";
  // The nearest part of the path that exists must be a folder.
  std::error_code ec;
  for (std::filesystem::path at = path; !at.empty(); at = at.parent_path()) {
    const std::filesystem::file_status status = std::filesystem::status(at, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
      if (at == at.parent_path()) break;
      continue;
    }
    if (status.type() != std::filesystem::file_type::directory)
      return at == path ? "not a folder" : at.string() + " is not a folder";
    break;
  }
  return "";
}

std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string AccountHome() {
  const passwd* account = ::getpwuid(::getuid());
  return account && account->pw_dir ? account->pw_dir : "";
}

}  // namespace

std::filesystem::path SavePaths::FolderFor(const Environment& environment, std::string& notice) {
  std::string passedOver;
  // `value` as the base of the folder, or empty (and why, in passedOver) when it cannot be.
  const auto consider = [&](const std::string& what, const std::string& value, bool sayWhenUnset) {
    const std::string why = Unusable(value);
    if (why.empty()) return std::filesystem::path(value);
    if (!value.empty() || sayWhenUnset)
      passedOver +=
          (passedOver.empty() ? "" : "; ") + what + (value.empty() ? "" : " (" + value + ")") + " is " + why;
    return std::filesystem::path();
  };
  std::filesystem::path base = consider("XDG_DATA_HOME", environment.xdgDataHome, false);
  if (base.empty()) {
    std::filesystem::path home = consider("HOME", environment.home, true);
    if (home.empty()) home = consider("the account's home folder", environment.accountHome, false);
    if (!home.empty()) base = home / ".local" / "share";
  }
  if (base.empty()) {
    std::error_code ec;
    base = std::filesystem::current_path(ec);
    if (ec) base = "/tmp";
  }
  const std::filesystem::path folder = base / kOrganisation / kApplication;
  notice = passedOver.empty() ? std::string() : passedOver + ": saves go to " + folder.string();
  return folder;
}

std::filesystem::path SavePaths::DefaultFolder() {
  std::string notice;
  const std::filesystem::path folder =
      FolderFor({Getenv("XDG_DATA_HOME"), Getenv("HOME"), AccountHome()}, notice);
  if (!notice.empty()) Log::Warning("Save folder: " + notice);
  return folder;
}

}  // namespace Engine
