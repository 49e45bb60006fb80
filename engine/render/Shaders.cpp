#include "engine/render/Shaders.h"

namespace Engine::detail {

namespace {

// Vertex attributes: 0 position, 1 normal, 2 uv, 3-6 instance model matrix columns,
// 7 instance colour.
// LIT and FLAT come from MeshShading.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
#if LIT && FLAT
uniform vec3 uLightDirection;  // unit, the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  // Normals go through the inverse transpose, to stay perpendicular under non-uniform
  // scale. The cofactor matrix is that times the determinant: the same directions (the sign
  // of the determinant keeps mirrored objects facing out) for three cross products instead of
  // an inverse per vertex; every use normalizes.
  vec3 m0 = aModel0.xyz, m1 = aModel1.xyz, m2 = aModel2.xyz;
  vec3 c0 = cross(m1, m2);
  vec3 normal = mat3(c0, cross(m2, m0), cross(m0, m1)) * (aNormal * sign(dot(m0, c0)));
#if LIT && FLAT
  // A face of one normal (drawn front side only) is lit alike all over: the same sum the
  // pixel shader makes, once a corner.
  vec3 n = normalize(normal);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  vColor = vec4(aColor.rgb * (uAmbient + uLightColor * diffuse), aColor.a);
  vNormal = vec3(0.0);
#else
  vNormal = normal;
  vColor = aColor;
#endif
  gl_Position = uViewProj * world;
}
)";

// LIT, FLAT, FOG (0 none, 1 linear, 2 exponential) and ADDITIVE come from MeshShading.
const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLightDirection;  // unit, the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEmissive;
uniform vec3 uFog;  // start, end, density
uniform vec3 uFogColor;
uniform vec3 uCameraPosition;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 color = vColor.rgb;
#if LIT && !FLAT
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  color *= uAmbient + uLightColor * diffuse;
#endif
  color += uEmissive;
#if FOG != 0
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

// One triangle covering the screen, from gl_VertexID alone.
const char* kSkyVertex = R"(
out float vHeight;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vHeight = p.y * 0.5 + 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)), 1.0); }
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform vec4 uTint;
layout(location = 0) out vec4 oColor;
void main() {
  // A soft round sprite: full inside half the radius, fading to the edge.
  float r = length(vUv * 2.0 - 1.0);
  float a = 1.0 - smoothstep(0.5, 1.0, r);
  oColor = vec4(vColor.rgb * uTint.rgb, vColor.a * uTint.a * a);
}
)";

const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uCoverage;  // the texture holds coverage in red: white at that alpha
layout(location = 0) out vec4 oColor;
void main() {
  vec4 texel = texture(uTexture, vUv);
  oColor = (uCoverage ? vec4(1.0, 1.0, 1.0, texel.r) : texel) * vColor;
}
)";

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
  return "";
}

}  // namespace

std::string MeshShading::Defines() const {
  return std::string("#define LIT ") + (lit ? "1" : "0") + "\n#define FLAT " + (lit && flat ? "1" : "0") +
         "\n#define FOG " + std::to_string(static_cast<int>(fog)) + "\n#define ADDITIVE " +
         (additive && fog != FogMode::None ? "1" : "0") + "\n";
}

std::string ShaderSource(ShaderKind kind, bool es, const std::string& defines) {
  std::string source =
      es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  source += defines;
  source += Body(kind);
  return source;
}

}  // namespace Engine::detail
