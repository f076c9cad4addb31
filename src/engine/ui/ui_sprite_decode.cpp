// The one place that compiles the PNG decoder. STB_IMAGE_STATIC keeps its functions private to this
// file, so another module that also compiles it cannot clash with us at link time.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/terminal_text.h"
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
  // The reader copies a damaged file's chunk name into its reason, bytes as they are: a newline or an
  // escape there must not reach the log.
  return "not a readable PNG (" + EscapeForTerminal(reason) + ")";
}

uint32_t BigEndian32(std::span<const uint8_t> rBytes, size_t rAt) {
  return uint32_t{rBytes[rAt]} << 24 | uint32_t{rBytes[rAt + 1]} << 16 | uint32_t{rBytes[rAt + 2]} << 8 | uint32_t{rBytes[rAt + 3]};
}

// Whether a chunk of the PNG claims more bytes than the file holds after it (walked up to IEND). The
// decoder grows its image-data buffer to a chunk's stated length before reading it, so a small file
// whose one chunk claims a gigabyte would allocate that much only to find the bytes missing.
bool AChunkOverrunsTheFile(std::span<const uint8_t> rBytes) {
  constexpr size_t kSignature = 8;
  constexpr size_t kFrame = 12;  // length, type, CRC
  for (size_t at = kSignature; at + kFrame <= rBytes.size();) {
    const uint32_t length = BigEndian32(rBytes, at);
    if (length > rBytes.size() - at - kFrame) return true;
    if (rBytes[at + 4] == 'I' && rBytes[at + 5] == 'E' && rBytes[at + 6] == 'N' && rBytes[at + 7] == 'D') return false;
    at += kFrame + length;
  }
  return true;  // the file ends inside a chunk's frame, before IEND
}

// The PNG's chunks with the empty image-data chunks left out, or nothing when it has none. An empty
// IDAT is legal and adds nothing to the image, but the decoder copies it from a buffer it has not
// allocated yet (memcpy from a null pointer, undefined even for zero bytes). A file whose chunks do
// not line up is left as it is, for the decoder to refuse.
std::optional<std::vector<uint8_t>> WithoutEmptyDataChunks(std::span<const uint8_t> rBytes) {
  constexpr size_t kSignature = 8;
  constexpr size_t kFrame = 12;  // length, type, CRC
  const auto read32 = [&](size_t rAt) { return BigEndian32(rBytes, rAt); };
  const auto isEmptyData = [&](size_t rAt) {
    return read32(rAt) == 0 && rBytes[rAt + 4] == 'I' && rBytes[rAt + 5] == 'D' && rBytes[rAt + 6] == 'A' && rBytes[rAt + 7] == 'T';
  };
  bool found = false;
  for (size_t at = kSignature; at + kFrame <= rBytes.size(); at += kFrame + read32(at)) {
    if (isEmptyData(at)) found = true;
    if (read32(at) > rBytes.size() - at - kFrame) break;
  }
  if (!found) return std::nullopt;
  std::vector<uint8_t> kept(rBytes.begin(), rBytes.begin() + static_cast<long>(std::min(kSignature, rBytes.size())));
  size_t at = kSignature;
  for (; at + kFrame <= rBytes.size(); at += kFrame + read32(at)) {
    if (read32(at) > rBytes.size() - at - kFrame) break;
    if (!isEmptyData(at)) kept.insert(kept.end(), rBytes.begin() + static_cast<long>(at), rBytes.begin() + static_cast<long>(at + kFrame + read32(at)));
  }
  if (at < rBytes.size()) kept.insert(kept.end(), rBytes.begin() + static_cast<long>(at), rBytes.end());
  return kept;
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
  const bool startsLikeAPng = StatedSize(rBytes, statedWidth, statedHeight);
  if (startsLikeAPng &&
      (statedWidth > static_cast<uint32_t>(kMaxSpriteSide) || statedHeight > static_cast<uint32_t>(kMaxSpriteSide))) {
    rError = TooLarge(statedWidth, statedHeight);
    return nullptr;
  }
  if (startsLikeAPng && AChunkOverrunsTheFile(rBytes)) {
    rError = "not a readable PNG (the file ends before its pixels do)";
    return nullptr;
  }
  const std::optional<std::vector<uint8_t>> cleaned = WithoutEmptyDataChunks(rBytes);
  if (cleaned) return DecodeSpritePng(*cleaned, std::move(rPath), rError);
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
