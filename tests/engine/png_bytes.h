// PNG files made in memory for the sprite tests: a real RGBA image of any size (its pixels stored
// uncompressed, so no compressor is needed), or only the header of one, which is all a file needs to
// claim a size it does not hold.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace enginetest {

class PngBytes {
 public:
  // A width x height RGBA image of transparent black; with rHeaderOnly the file ends after its header.
  static std::vector<uint8_t> Make(uint32_t rWidth, uint32_t rHeight, bool rHeaderOnly = false) {
    PngBytes png;
    png.mBytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, rWidth);
    Put32(header, rHeight);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    png.Chunk("IHDR", header);
    if (rHeaderOnly) return png.mBytes;
    // Each row: filter type 0, then the row's bytes.
    const std::vector<uint8_t> raw(static_cast<size_t>(rHeight) * (1 + static_cast<size_t>(rWidth) * 4), 0);
    png.Chunk("IDAT", Stored(raw));
    png.Chunk("IEND", {});
    return png.mBytes;
  }

  static std::string Text(const std::vector<uint8_t>& rBytes) { return std::string(rBytes.begin(), rBytes.end()); }

 private:
  static void Put32(std::vector<uint8_t>& rOut, uint32_t rValue) {
    for (int shift = 24; shift >= 0; shift -= 8) rOut.push_back(static_cast<uint8_t>(rValue >> shift));
  }

  static uint32_t Crc(const std::vector<uint8_t>& rBytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : rBytes) {
      crc ^= byte;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
  }

  // A zlib stream of stored (uncompressed) deflate blocks.
  static std::vector<uint8_t> Stored(const std::vector<uint8_t>& rRaw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    do {
      const size_t length = std::min<size_t>(65535, rRaw.size() - at);
      const bool last = at + length == rRaw.size();
      out.push_back(last ? 1 : 0);
      out.push_back(static_cast<uint8_t>(length & 0xFF));
      out.push_back(static_cast<uint8_t>(length >> 8));
      out.push_back(static_cast<uint8_t>(~length & 0xFF));
      out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
      out.insert(out.end(), rRaw.begin() + static_cast<long>(at), rRaw.begin() + static_cast<long>(at + length));
      at += length;
    } while (at < rRaw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : rRaw) {
      a = (a + byte) % 65521u;
      b = (b + a) % 65521u;
    }
    Put32(out, (b << 16) | a);
    return out;
  }

  void Chunk(std::string_view rType, const std::vector<uint8_t>& rData) {
    Put32(mBytes, static_cast<uint32_t>(rData.size()));
    std::vector<uint8_t> typed(rType.begin(), rType.end());
    typed.insert(typed.end(), rData.begin(), rData.end());
    mBytes.insert(mBytes.end(), typed.begin(), typed.end());
    Put32(mBytes, Crc(typed));
  }

  std::vector<uint8_t> mBytes;
};

}  // namespace enginetest
