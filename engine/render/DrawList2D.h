#pragma once
// Screen-space geometry that the UI builds each frame and the renderer draws over the scene,
// in order. Positions are pixels from the bottom-left corner of the drawable. Kept free of GL
// so the UI can be built and tested without a display.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace Engine {

// A texture made by the renderer; 0 is a 1x1 white texture (plain colour).
using TextureId = std::uint32_t;

// How a texture keeps its pixels, on the CPU and in GL.
enum class TextureFormat : std::uint8_t {
  Rgba8,      // four bytes a pixel, R first
  Coverage8,  // one byte a pixel, drawn as white at that alpha (glyphs): a quarter of the memory
};
constexpr int BytesPerPixel(TextureFormat format) { return format == TextureFormat::Coverage8 ? 1 : 4; }

struct Vertex2D {
  glm::vec2 position;  // pixels, origin bottom-left
  glm::vec2 uv;
  std::uint32_t color;  // RGBA8, R in the lowest byte
};

struct DrawCommand2D {
  TextureId texture = 0;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct DrawList2D {
  std::vector<Vertex2D> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<DrawCommand2D> commands;

  // Keeps capacity: a steady UI rebuilds its list every frame without allocating.
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
};

}  // namespace Engine
