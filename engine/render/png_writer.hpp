#pragma once
// PNG files from pixel rows (top row first).
#include <cstdint>
#include <string>

namespace eng {

// channels: 1 (grey), 3 (RGB) or 4 (RGBA). False, logged, on bad arguments or a failed write.
bool writePng(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels);

}  // namespace eng
