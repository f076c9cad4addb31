// The CPU-made smaller levels of a scene texture: GL's level sizes down to 1 x 1, colours averaged as
// linear light (black and white make sRGB 188, not the 128 a byte average would), alpha as it is, the
// edge repeated where a side is odd.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/mip_chain.h"

namespace {

using eng::render::MakeMipChain;
using eng::render::MipLevel;

std::vector<uint8_t> Filled(int rWidth, int rHeight, std::vector<uint8_t> rTexel) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < rWidth * rHeight; ++i) pixels.insert(pixels.end(), rTexel.begin(), rTexel.end());
  return pixels;
}

TEST(MipChain, LevelSizesHalveRoundingDownToOneByOne) {
  struct Case {
    int width, height;
    std::vector<std::pair<int, int>> levels;
  };
  const Case cases[] = {
      {1, 1, {}},
      {2, 2, {{1, 1}}},
      {32, 32, {{16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
      {5, 3, {{2, 1}, {1, 1}}},
      {1, 4, {{1, 2}, {1, 1}}},
      {300, 7, {{150, 3}, {75, 1}, {37, 1}, {18, 1}, {9, 1}, {4, 1}, {2, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> pixels = Filled(c.width, c.height, {10, 20, 30, 40});
    const std::vector<MipLevel> chain = MakeMipChain(c.width, c.height, pixels.data());
    ASSERT_EQ(chain.size(), c.levels.size()) << c.width << "x" << c.height;
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i].width, c.levels[i].first) << c.width << "x" << c.height << " level " << i + 1;
      EXPECT_EQ(chain[i].height, c.levels[i].second) << c.width << "x" << c.height << " level " << i + 1;
      ASSERT_EQ(chain[i].rgba.size(), static_cast<size_t>(chain[i].width * chain[i].height * 4));
      // A flat image stays that colour at every level.
      for (size_t t = 0; t < chain[i].rgba.size(); t += 4) {
        EXPECT_EQ(std::vector<uint8_t>(chain[i].rgba.begin() + t, chain[i].rgba.begin() + t + 4),
                  (std::vector<uint8_t>{10, 20, 30, 40}));
      }
    }
  }
}

TEST(MipChain, ColoursAverageAsLinearLightAndAlphaAsItIs) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;  // 2 x 2 texels, rows top first
    std::vector<uint8_t> mean;
  };
  const Case cases[] = {
      {"black and white checks", {0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0}, {188, 188, 188, 128}},
      {"one white texel of four", {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, {137, 0, 0, 255}},
      {"channels apart", {255, 0, 128, 0, 255, 0, 128, 0, 0, 255, 128, 255, 0, 255, 128, 255}, {188, 188, 128, 128}},
  };
  for (const Case& c : cases) {
    const std::vector<MipLevel> chain = MakeMipChain(2, 2, c.block.data());
    ASSERT_EQ(chain.size(), 1u) << c.what;
    EXPECT_EQ(chain[0].rgba, c.mean) << c.what;
  }
}

TEST(MipChain, AnOddSideRepeatsItsLastRowAndColumn) {
  // 3 x 1: white, white, black. The one texel below is the mean of the first two (the third column
  // is dropped by the halving, as GL's sizes say).
  const std::vector<uint8_t> row = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
  const std::vector<MipLevel> chain = MakeMipChain(3, 1, row.data());
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].rgba, (std::vector<uint8_t>{255, 255, 255, 255}));
  // 1 x 3 down to 1 x 1: the block is rows 0 and 1, the only column repeated.
  const std::vector<uint8_t> column = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const std::vector<MipLevel> tall = MakeMipChain(1, 3, column.data());
  ASSERT_EQ(tall.size(), 1u);
  EXPECT_EQ(tall[0].rgba, (std::vector<uint8_t>{188, 188, 188, 255}));
}

}  // namespace
