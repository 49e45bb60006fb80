#pragma once
// Writes RGBA8 pixels to a PNG file (stb_image_write).
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// `rgba` has `height` rows of `width` pixels, the bottom row first (as GL reads them); the
// file is written top row first. The alpha channel is written opaque. False, with the reason
// in `error`, if the file cannot be written.
bool WritePngBottomUp(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                      std::string& error);

}  // namespace Engine
