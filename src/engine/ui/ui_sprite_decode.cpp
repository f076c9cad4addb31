// The one place that compiles the PNG decoder. STB_IMAGE_STATIC keeps its functions private to this
// file, so another module that also compiles it cannot clash with us at link time.
#include <climits>
#include <string>

#include "engine/ui/ui_sprite.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace eng {
namespace {

// The decoder's reason; it names an unknown chunk by its four type bytes, which are zero when the
// file ends where a chunk should start, and then its text is empty.
std::string Unreadable() {
  const char* reason = stbi_failure_reason();
  if (reason == nullptr || *reason == '\0') return "not a readable PNG (a chunk is missing or damaged)";
  return std::string("not a readable PNG (") + reason + ")";
}

}  // namespace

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
  // The header's size first: a small file can claim a huge image, and decoding allocates it whole.
  if (stbi_info_from_memory(rBytes.data(), static_cast<int>(rBytes.size()), &width, &height, &channels) == 0) {
    // The header scan only says "unknown image type"; the decoder, which starts with the same scan and
    // so stops there too before allocating anything, says what is wrong.
    stbi_uc* attempt = stbi_load_from_memory(rBytes.data(), static_cast<int>(rBytes.size()), &width, &height, &channels, 4);
    stbi_image_free(attempt);
    rError = Unreadable();
    return nullptr;
  }
  if (width > kMaxSpriteSide || height > kMaxSpriteSide) {
    rError = "the image is " + std::to_string(width) + "x" + std::to_string(height) + " pixels; a sprite is at most " +
             std::to_string(kMaxSpriteSide) + " on a side";
    return nullptr;
  }
  stbi_uc* decoded = stbi_load_from_memory(rBytes.data(), static_cast<int>(rBytes.size()), &width, &height, &channels, 4);
  if (decoded == nullptr) {
    rError = Unreadable();
    return nullptr;
  }
  std::vector<uint8_t> pixels(decoded, decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(decoded);
  return std::make_shared<Sprite>(std::move(rPath), width, height, std::move(pixels));
}

}  // namespace eng
