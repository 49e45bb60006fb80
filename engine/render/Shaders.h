#pragma once
// GLSL sources of the renderer. Bodies are written once in the common subset of GLSL 3.30
// core and GLSL ES 3.00; only the #version line (and ES precision) differs.
#include <string>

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

// The full source for a desktop (3.30 core) or an ES (3.00) context.
std::string ShaderSource(ShaderKind kind, bool es);

}  // namespace Engine::detail
