/*
 * Copies the pixels into a new buffer with the rows reversed and alpha set to 255, then lets
 * stb_image_write encode that buffer.
 */
#include "engine/render/PngWriter.h"

#include <cerrno>
#include <cstring>

// Static functions only: other modules may compile their own copy of stb_image_write.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace Engine {

bool WritePngBottomUp(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                      std::string& error) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  // The signs are tested before the size, so a negative width, which makes rowBytes huge, is
  // refused before any allocation.
  if (width <= 0 || height <= 0 || rgba.size() < rowBytes * height) {
    error = "no pixels to write";
    return false;
  }
  std::vector<std::uint8_t> flipped(rowBytes * height);
  for (int row = 0; row < height; ++row) {
    std::memcpy(flipped.data() + rowBytes * row, rgba.data() + rowBytes * (height - 1 - row), rowBytes);
    for (std::size_t i = 3; i < rowBytes; i += 4) flipped[rowBytes * row + i] = 255;
  }
  // Cleared so that an older error is not reported as the reason for this failure.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(rowBytes))) {
    error = errno ? std::strerror(errno) : "write failed";
    return false;
  }
  return true;
}

}  // namespace Engine
