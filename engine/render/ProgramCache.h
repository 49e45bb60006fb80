#pragma once
// Linked GL programs kept on disk between runs (internal to engine/render), so a launch
// loads its shaders instead of compiling them: the driver's GLSL compiler, which takes
// milliseconds and megabytes to start (Mesa's built-in function library), then never starts
// at all. A file holds its whole key: both shaders' sources and the driver that linked them
// (with the CPUs it linked for), so a changed shader, another driver or a hash collision
// reads as a miss. A binary the driver refuses (it checks its own, and a new version of it
// refuses the old ones) is a miss too, and so is a file that cannot be read or written: the
// cache is only a shortcut.
// Without program binaries (WebGL has none) every call is a miss.
//
// File: "RAPPELGLP" + version byte, little-endian u32 binary format, u64 key length, the key
// bytes, u64 binary length, the binary.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::detail {

// The CPUs this process may run on (0 where that cannot be told). Mesa's software rasteriser
// links for them: a run pinned to two CPUs refuses the programs of a run on all of them, and
// the other way round, so the key names them and the two keep files of their own.
int UsableCpus();

class ProgramCache {
 public:
  ProgramCache() = default;  // keeps nothing
  // Needs the GL context current: asks it whether it has program binaries, and who made it.
  explicit ProgramCache(std::filesystem::path folder);

  bool Enabled() const { return !_folder.empty(); }
  // What a program's file is found by: the driver's name and both sources.
  std::string KeyFor(std::string_view vertexSource, std::string_view fragmentSource) const;
  // A linked program made from `key`'s sources in an earlier run, or 0.
  std::uint32_t Load(const std::string& key) const;
  // Keeps the linked `program` under `key`; false if it could not.
  bool Store(const std::string& key, std::uint32_t program) const;
  // Asks the driver to keep `program`'s binary retrievable; call before linking it.
  void PrepareToLink(std::uint32_t program) const;

  std::filesystem::path FileFor(const std::string& key) const;

 private:
  std::filesystem::path _folder;
  std::string _driver;
};

}  // namespace Engine::detail
