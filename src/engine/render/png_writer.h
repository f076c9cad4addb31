// Writes RGB pixels (bottom row first, as GL reads a framebuffer back) to a PNG file. Internal to the
// renderer; the one home of stb_image_write's code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace eng::render {

// False, with rError naming the file, when it cannot be written.
bool WriteRgbPngBottomUp(const std::filesystem::path& rFile, int rWidth, int rHeight, std::span<const uint8_t> rPixels,
                         std::string& rError);

}  // namespace eng::render
