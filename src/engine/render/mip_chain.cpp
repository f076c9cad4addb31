#include "engine/render/mip_chain.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng::render {
namespace {

float SrgbToLinear(float rValue) {
  return rValue <= 0.04045f ? rValue / 12.92f : std::pow((rValue + 0.055f) / 1.055f, 2.4f);
}

// Linear light of each 8-bit sRGB value, computed once.
const std::array<float, 256>& LinearOfSrgb() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (int i = 0; i < 256; ++i) values[static_cast<size_t>(i)] = SrgbToLinear(static_cast<float>(i) / 255.0f);
    return values;
  }();
  return table;
}

uint8_t LinearToSrgbByte(float rLinear) {
  const float clamped = std::clamp(rLinear, 0.0f, 1.0f);
  const float srgb = clamped <= 0.0031308f ? clamped * 12.92f : 1.055f * std::pow(clamped, 1.0f / 2.4f) - 0.055f;
  return static_cast<uint8_t>(std::lround(srgb * 255.0f));
}

// The sRGB byte of linear light in 16,384 steps, computed once: a step is at most a fifth of a byte
// even where the curve is steepest (near black, 12.92 bytes of sRGB per byte of linear light), and
// a lookup is what keeps a 256 x 256 tile's levels well under a millisecond.
constexpr int kLinearSteps = 16383;

const std::array<uint8_t, kLinearSteps + 1>& SrgbOfLinear() {
  static const std::array<uint8_t, kLinearSteps + 1> table = [] {
    std::array<uint8_t, kLinearSteps + 1> bytes{};
    for (int i = 0; i <= kLinearSteps; ++i) {
      bytes[static_cast<size_t>(i)] = LinearToSrgbByte(static_cast<float>(i) / static_cast<float>(kLinearSteps));
    }
    return bytes;
  }();
  return table;
}

MipLevel HalveLevel(int rWidth, int rHeight, const uint8_t* rRgba) {
  const std::array<float, 256>& linear = LinearOfSrgb();
  const std::array<uint8_t, kLinearSteps + 1>& srgb = SrgbOfLinear();
  MipLevel level;
  level.width = std::max(1, rWidth / 2);
  level.height = std::max(1, rHeight / 2);
  level.rgba.resize(static_cast<size_t>(level.width) * static_cast<size_t>(level.height) * 4);
  const auto texel = [&](int rX, int rY) {
    return rRgba + (static_cast<size_t>(std::min(rY, rHeight - 1)) * static_cast<size_t>(rWidth) +
                    static_cast<size_t>(std::min(rX, rWidth - 1))) * 4;
  };
  for (int y = 0; y < level.height; ++y) {
    for (int x = 0; x < level.width; ++x) {
      const uint8_t* block[4] = {texel(2 * x, 2 * y), texel(2 * x + 1, 2 * y), texel(2 * x, 2 * y + 1),
                                 texel(2 * x + 1, 2 * y + 1)};
      uint8_t* out = level.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(level.width) + static_cast<size_t>(x)) * 4;
      for (int channel = 0; channel < 3; ++channel) {
        float sum = 0.0f;
        for (const uint8_t* source : block) sum += linear[source[channel]];
        // The mean of four values in [0, 1] stays in [0, 1]: the index is in the table.
        out[channel] = srgb[static_cast<size_t>(std::lround(0.25f * sum * static_cast<float>(kLinearSteps)))];
      }
      int alpha = 0;
      for (const uint8_t* source : block) alpha += source[3];
      out[3] = static_cast<uint8_t>((alpha + 2) / 4);
    }
  }
  return level;
}

}  // namespace

std::vector<MipLevel> MakeMipChain(int rWidth, int rHeight, const uint8_t* rRgba) {
  std::vector<MipLevel> levels;
  int width = rWidth;
  int height = rHeight;
  const uint8_t* above = rRgba;
  while (width > 1 || height > 1) {
    levels.push_back(HalveLevel(width, height, above));
    width = levels.back().width;
    height = levels.back().height;
    above = levels.back().rgba.data();
  }
  return levels;
}

}  // namespace eng::render
