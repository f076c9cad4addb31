// The one place that compiles the PNG decoder. STB_IMAGE_STATIC keeps its functions private to this
// file, so another module that also compiles it cannot clash with us at link time.
#include <climits>

#include "engine/ui/ui_sprite.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace eng {

std::shared_ptr<Sprite> DecodeSpritePng(std::span<const uint8_t> rBytes, std::string rPath, std::string& rError) {
  if (rBytes.empty()) {
    rError = "the file is empty";
    return nullptr;
  }
  if (rBytes.size() > static_cast<size_t>(INT_MAX)) {
    rError = "the file is too large";
    return nullptr;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* decoded = stbi_load_from_memory(rBytes.data(), static_cast<int>(rBytes.size()), &width, &height, &channels, 4);
  if (decoded == nullptr) {
    rError = std::string("not a readable PNG (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  std::vector<uint8_t> pixels(decoded, decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(decoded);
  return std::make_shared<Sprite>(std::move(rPath), width, height, std::move(pixels));
}

}  // namespace eng
