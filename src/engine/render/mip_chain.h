// The smaller levels of a scene texture, made on the CPU when the texture is made: each level halves
// the one above (sides rounded down, never below 1, as GL sizes them), every texel the mean of the
// 2 x 2 block above it (the last row or column repeated where a side is odd). Colours are sRGB, so
// they are averaged as linear light and stored as sRGB again; alpha is averaged as it is.
// Doing it here, not with the driver's mipmap generation, keeps a texture's first upload free of the
// driver's blit shaders (a software GL compiles those at the first call, which cost start-up most of
// a tenth of a second) and makes the same levels on every driver.
#pragma once

#include <cstdint>
#include <vector>

namespace eng::render {

struct MipLevel {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height texels, 4 bytes each
};

// The levels below a rWidth x rHeight RGBA image (sRGB colour, linear alpha), largest first, down to
// 1 x 1; empty for a 1 x 1 image.
std::vector<MipLevel> MakeMipChain(int rWidth, int rHeight, const uint8_t* rRgba);

}  // namespace eng::render
