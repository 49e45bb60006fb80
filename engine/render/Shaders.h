#pragma once
// GLSL sources of the renderer. Bodies are written once in the common subset of GLSL 3.30
// core and GLSL ES 3.00; only the #version line (and ES precision) differs.
#include <string>

#include "engine/render/RenderSettings.h"

namespace Engine::detail {

enum class ShaderKind {
  MeshVertex,
  MeshFragment,
  SkyVertex,
  SkyFragment,
  ParticleVertex,
  ParticleFragment,
  OverlayVertex,
  OverlayFragment
};

// What a mesh program is made for. A software rasteriser (and many GPUs) runs every path of
// a shader whose branches depend on uniforms, fog's exp() included, for every pixel; so each
// kind of surface gets a program of its own with only its own arithmetic, the same as the
// matching branch would do.
struct MeshShading {
  FogMode fog = FogMode::None;
  bool additive = false;  // fades to black in fog instead of to the fog colour

  static constexpr int kCount = 3 * 2;
  int Index() const { return static_cast<int>(fog) * 2 + (additive && fog != FogMode::None); }
  std::string Defines() const;
};

// The full source for a desktop (3.30 core) or an ES (3.00) context; `defines` (lines of
// "#define NAME VALUE") go after the version line.
std::string ShaderSource(ShaderKind kind, bool es, const std::string& defines = {});

}  // namespace Engine::detail
