// The one place that compiles the PNG decoder. STB_IMAGE_STATIC keeps its functions private to this
// file, so another module that also compiles it cannot clash with us at link time.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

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
  // The decoder's shortest words, said the way the other reasons are.
  if (std::string_view(reason) == "outofdata") return "not a readable PNG (the file ends before its pixels do)";
  return std::string("not a readable PNG (") + reason + ")";
}

uint32_t BigEndian32(std::span<const uint8_t> rBytes, size_t rAt) {
  return uint32_t{rBytes[rAt]} << 24 | uint32_t{rBytes[rAt + 1]} << 16 | uint32_t{rBytes[rAt + 2]} << 8 | uint32_t{rBytes[rAt + 3]};
}

// The size a PNG's header states (the signature, then the IHDR chunk with width and height first),
// read before the decoder sees the file: the decoder refuses huge sizes itself, but only as "too
// large", without the size. False when the file does not start like a PNG.
bool StatedSize(std::span<const uint8_t> rBytes, uint32_t& rWidth, uint32_t& rHeight) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (rBytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), rBytes.begin())) return false;
  if (rBytes[12] != 'I' || rBytes[13] != 'H' || rBytes[14] != 'D' || rBytes[15] != 'R') return false;
  rWidth = BigEndian32(rBytes, 16);
  rHeight = BigEndian32(rBytes, 20);
  return true;
}

std::string TooLarge(uint64_t rWidth, uint64_t rHeight) {
  return "the image is " + std::to_string(rWidth) + "x" + std::to_string(rHeight) + " pixels; a sprite is at most " +
         std::to_string(kMaxSpriteSide) + " on a side";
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
  uint32_t statedWidth = 0;
  uint32_t statedHeight = 0;
  if (StatedSize(rBytes, statedWidth, statedHeight) &&
      (statedWidth > static_cast<uint32_t>(kMaxSpriteSide) || statedHeight > static_cast<uint32_t>(kMaxSpriteSide))) {
    rError = TooLarge(statedWidth, statedHeight);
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
    rError = TooLarge(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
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
