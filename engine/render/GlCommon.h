#pragma once
// Pieces shared by the GlDevice sources (internal to engine/render): uniform slots, the
// particle vertex, blending and buffer helpers.
#include "engine/render/GlApi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Material.h"

namespace Engine::detail::gl {

enum MeshUniform {
  kViewProj,
  kLightDirection,
  kLightColor,
  kAmbient,
  kEmissive,
  kFog,
  kFogColor,
  kCameraPosition,
  kLit
};
inline const char* const kMeshUniforms[] = {"uViewProj", "uLightDirection", "uLightColor",
                                            "uAmbient",  "uEmissive",       "uFog",
                                            "uFogColor", "uCameraPosition", "uLit"};
enum SkyUniform { kTop, kBottom, kRects };
inline const char* const kSkyUniforms[] = {"uTop", "uBottom", "uRects"};
// Rectangles one sky draw takes: the length of the sky shader's `uRects`.
inline constexpr std::size_t kSkyRects = 32;
enum ParticleUniform { kParticleViewProj, kTint };
inline const char* const kParticleUniforms[] = {"uViewProj", "uTint"};
enum OverlayUniform { kScreen, kTexture, kCoverage };
inline const char* const kOverlayUniforms[] = {"uScreen", "uTexture", "uCoverage"};

struct ParticleVertex {
  glm::vec3 position;
  glm::vec2 uv;
  std::uint32_t color;  // RGBA8, R in the lowest byte
};

inline std::uint32_t PackColor(const glm::vec4& c) {
  const glm::vec4 v = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
  return static_cast<std::uint32_t>(v.r) | (static_cast<std::uint32_t>(v.g) << 8) |
         (static_cast<std::uint32_t>(v.b) << 16) | (static_cast<std::uint32_t>(v.a) << 24);
}

inline void SetBlend(BlendMode mode) {
  switch (mode) {
    case BlendMode::Opaque:
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      break;
    case BlendMode::Transparent:
      glEnable(GL_BLEND);
      // Destination alpha stays opaque so screenshots are not see-through.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
  }
}

// Refills a streamed buffer object. The old storage is orphaned first, so draws still
// reading it never make the CPU wait; capacity only grows (doubling), keeping steady frames
// free of reallocation.
inline void FillBuffer(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  if (capacity == 0) return;
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace Engine::detail::gl
