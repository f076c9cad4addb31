#include "engine/render/png_writer.h"

#include <vector>

// stb_image_write's code lives here, private to this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace eng::render {

bool WriteRgbPngBottomUp(const std::filesystem::path& rFile, int rWidth, int rHeight, std::span<const uint8_t> rPixels,
                         std::string& rError) {
  const size_t stride = static_cast<size_t>(rWidth) * 3;
  if (rWidth <= 0 || rHeight <= 0 || rPixels.size() < stride * static_cast<size_t>(rHeight)) {
    rError = rFile.string() + ": no pixels to write";
    return false;
  }
  // PNG rows run top to bottom.
  std::vector<uint8_t> flipped(stride * static_cast<size_t>(rHeight));
  for (int row = 0; row < rHeight; ++row) {
    const uint8_t* source = rPixels.data() + stride * static_cast<size_t>(rHeight - 1 - row);
    std::copy(source, source + stride, flipped.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(row)));
  }
  const std::string name = rFile.string();
  if (stbi_write_png(name.c_str(), rWidth, rHeight, 3, flipped.data(), static_cast<int>(stride)) == 0) {
    rError = name + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace eng::render
