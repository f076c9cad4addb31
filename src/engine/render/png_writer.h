// Writes RGB pixels (bottom row first, as GL reads a framebuffer back) to a PNG file. Internal to the
// renderer; the one home of stb_image_write's code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace eng::render {

// True once the whole PNG is in rFile and the file is closed. False, with rError naming the file and the
// system's reason, when any write fails (a full disk, a size limit, no such folder); a file this call
// created and could not finish is removed rather than left half written.
bool WriteRgbPngBottomUp(const std::filesystem::path& rFile, int rWidth, int rHeight, std::span<const uint8_t> rPixels,
                         std::string& rError);

}  // namespace eng::render
