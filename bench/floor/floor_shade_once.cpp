// Floor 3: shade once. Each frame clears colour and depth and draws one triangle covering
// the window, depth-tested, whose fragment shader costs what the game's lit, fogged surfaces
// cost a pixel: the same seven interpolated numbers (a lit colour and a world position) and
// linear fog by the distance to the camera. A frame of the game covers the screen at least
// once, so this is the physical limit of its frame: every pixel shaded exactly once.
#include "bench/floor/BareWindow.h"

namespace {

const char* kVertex = R"(#version 330 core
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vColor = vec4(0.55 + 0.2 * p.x, 0.45, 0.4 + 0.1 * p.y, 1.0);
  vWorld = vec3(p * 20.0, -30.0 + 5.0 * p.y);
  gl_Position = vec4(p, 0.5, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEmissive;
uniform vec3 uFog;  // start, end, density
uniform vec3 uFogColor;
uniform vec3 uCameraPosition;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 color = vColor.rgb + uEmissive;
  float d = distance(vWorld, uCameraPosition);
  float f = clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
  oColor = vec4(mix(uFogColor, color, f), vColor.a);
}
)";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "floor: shader: %s\n", log);
  }
  return shader;
}

}  // namespace

int main(int argc, char** argv) {
  Floor::Settings settings;
  settings.frames = 600;
  if (!Floor::ParseSettings(argc, argv, settings)) {
    std::fprintf(stderr, "usage: %s [--window WxH] [--frames N]\n", argv[0]);
    return 2;
  }
  Floor::BareWindow window;
  if (!window.Open(settings)) return 1;
  const GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::fprintf(stderr, "floor: the program does not link\n");
    return 1;
  }
  glUseProgram(program);
  glUniform3f(glGetUniformLocation(program, "uEmissive"), 0.02f, 0.02f, 0.03f);
  glUniform3f(glGetUniformLocation(program, "uFog"), 20.0f, 120.0f, 0.0f);
  glUniform3f(glGetUniformLocation(program, "uFogColor"), 0.7f, 0.8f, 0.9f);
  glUniform3f(glGetUniformLocation(program, "uCameraPosition"), 0.0f, 0.0f, 10.0f);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  const int status = Floor::PresentFrames(window, settings, [&] {
    glViewport(0, 0, window.Width(), window.Height());
    glClearColor(0.84f, 0.90f, 0.97f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  });
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  return status;
}
