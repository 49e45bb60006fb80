#include "engine/render/Shaders.h"

namespace Engine::detail {

namespace {

// Every program hands its fragment shader the same count of interpolated numbers, seven
// (the linker packs them into two slots), each of them read. Mesa's llvmpipe (the GL of
// machines without a GPU) builds a triangle-setup routine for each distinct count on every
// launch, since its shader cache keeps none of them, at 2 to 4 ms apiece; with one count for
// all, the first frame builds one. The linker drops constant and duplicated outputs and
// inputs a shader never reads, so they do not count; `uUnused` (always 0: GL starts every
// uniform at zero) keeps a number read where a program has nothing of its own to carry in it.

// Vertex attributes: 0 position, 1 normal, 2 uv, 3-6 instance model matrix columns,
// 7 instance colour.
// Light is summed at the corners and interpolated: a surface is flat-faced (the same sum all
// over) or curved and cut finely enough by its level of detail for the corners to follow it.
// Per corner, the light's few operations cost next to nothing, so lit and unlit surfaces
// share their programs.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform bool uLit;  // false: the colour as it is, no light or ambient
uniform vec3 uLightDirection;  // unit, the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vColor;
out vec3 vWorld;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vColor = aColor;
  // Normals go through the inverse transpose, to stay perpendicular under non-uniform
  // scale. The cofactor matrix is that times the determinant: the same directions (the
  // sign of the determinant keeps mirrored objects facing out) for three cross products
  // instead of an inverse per vertex.
  vec3 m0 = aModel0.xyz, m1 = aModel1.xyz, m2 = aModel2.xyz;
  vec3 c0 = cross(m1, m2);
  vec3 n = normalize(mat3(c0, cross(m2, m0), cross(m0, m1)) * (aNormal * sign(dot(m0, c0))));
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  // A select, not a branch: Mesa compiles a shader again for each value of a uniform that
  // decides an if (25 ms a program on llvmpipe at the first draw of an unlit surface).
  vColor.rgb *= uLit ? uAmbient + uLightColor * diffuse : vec3(1.0);
  gl_Position = uViewProj * world;
}
)";

// FOG (0 none, 1 linear, 2 exponential) and ADDITIVE come from MeshShading.
const char* kMeshFragment = R"(
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEmissive;
uniform vec3 uFog;  // start, end, density
uniform vec3 uFogColor;
uniform vec3 uCameraPosition;
uniform float uUnused;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 color = vColor.rgb + uEmissive;
#if FOG == 0
  color += uUnused * vWorld;
#else
  float d = distance(vWorld, uCameraPosition);
#if FOG == 1
  float f = clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
#else
  float f = exp(-uFog.z * d);
#endif
#if ADDITIVE
  // Additive light fades out in fog instead of adding the fog colour twice.
  color = mix(vec3(0.0), color, f);
#else
  color = mix(uFogColor, color, f);
#endif
#endif
  oColor = vec4(color, vColor.a);
}
)";

// One triangle covering the screen, from gl_VertexID alone. The gradient is linear in the
// screen's height, so the corners' colours interpolate to it exactly.
const char* kSkyVertex = R"(
uniform vec3 uTop;
uniform vec3 uBottom;
out vec3 vColor;
out vec4 vUnused;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vColor = mix(uBottom, uTop, p.y * 0.5 + 0.5);
  vUnused = vec4(p * p, p * p.yx + p);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
in vec4 vUnused;
uniform float uUnused;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(vColor + uUnused * (vUnused.xyz + vUnused.w), 1.0); }
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uTint;
out vec4 vColor;
out vec2 vSprite;  // offset from the centre, -1..1
out float vUnused;
void main() {
  vColor = aColor * uTint;
  vSprite = aUv * 2.0 - 1.0;
  vUnused = aUv.x * aUv.y;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vSprite;
in float vUnused;
uniform float uUnused;
layout(location = 0) out vec4 oColor;
void main() {
  // A soft round sprite: full inside half the radius, fading to the edge.
  float a = 1.0 - smoothstep(0.5, 1.0, length(vSprite)) + uUnused * vUnused;
  oColor = vec4(vColor.rgb, vColor.a * a);
}
)";

const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform bool uCoverage;  // the texture holds coverage in red: white at that alpha
out vec4 vColor;
out vec3 vUv;  // the texture's coordinates, 1 for a coverage texture
void main() {
  vColor = aColor;
  vUv = vec3(aUv, uCoverage ? 1.0 : 0.0);
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kOverlayFragment = R"(
in vec4 vColor;
in vec3 vUv;
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 texel = texture(uTexture, vUv.xy);
  oColor = mix(texel, vec4(1.0, 1.0, 1.0, texel.r), vUv.z) * vColor;
}
)";

// The switch has no default, so compilers that check enum switches can warn when a new ShaderKind
// lacks its case.
const char* Body(ShaderKind kind) {
  switch (kind) {
    case ShaderKind::MeshVertex:
      return kMeshVertex;
    case ShaderKind::MeshFragment:
      return kMeshFragment;
    case ShaderKind::SkyVertex:
      return kSkyVertex;
    case ShaderKind::SkyFragment:
      return kSkyFragment;
    case ShaderKind::ParticleVertex:
      return kParticleVertex;
    case ShaderKind::ParticleFragment:
      return kParticleFragment;
    case ShaderKind::OverlayVertex:
      return kOverlayVertex;
    case ShaderKind::OverlayFragment:
      return kOverlayFragment;
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace

std::string MeshShading::Defines() const {
  return "#define FOG " + std::to_string(static_cast<int>(fog)) + "\n#define ADDITIVE " +
         (additive && fog != FogMode::None ? "1" : "0") + "\n";
}

// The mesh kinds need all four macros in `defines`, because GLSL, unlike C, does not take an
// undefined name in #if as 0.
std::string ShaderSource(ShaderKind kind, bool es, const std::string& defines) {
  // #version has to come before everything else in the source. ES fragment shaders have no default
  // float precision, so it is declared here, ahead of any body.
  std::string source =
      es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  source += defines;
  source += Body(kind);
  return source;
}

}  // namespace Engine::detail
