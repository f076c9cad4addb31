// Screenshots as PNG files: the picture that reaches the file is the framebuffer's (rows flipped to
// run top down), and every way the file can fail to take it is a failure with the reason, never a
// success over a missing or half-written file.
#include "engine/render/png_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "file_size_limit.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Four pixels wide, three high, bottom row first as GL reads them back; each pixel distinct.
std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 12; ++i) {
    pixels.push_back(static_cast<uint8_t>(10 * i));
    pixels.push_back(static_cast<uint8_t>(255 - 10 * i));
    pixels.push_back(static_cast<uint8_t>(i % 2 == 0 ? 0 : 200));
  }
  return pixels;
}

TEST(PngWriter, TheFileHoldsThePictureTopRowFirst) {
  TempFolder folder;
  const fs::path file = folder / "shot.png";
  const std::vector<uint8_t> pixels = Pixels();
  std::string error;
  ASSERT_TRUE(eng::render::WriteRgbPngBottomUp(file, 4, 3, pixels, error)) << error;
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load(file.c_str(), &width, &height, &channels, 3),
                                                    stbi_image_free);
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(width, 4);
  ASSERT_EQ(height, 3);
  for (int row = 0; row < 3; ++row) {
    for (int byte = 0; byte < 12; ++byte) {
      EXPECT_EQ(decoded.get()[row * 12 + byte], pixels[static_cast<size_t>((2 - row) * 12 + byte)]) << row << " " << byte;
    }
  }
}

using testsupport::FileSizeLimit;

struct FailedWriteCase {
  const char* label;
  std::function<fs::path(const fs::path& rFolder)> target;
  rlim_t sizeLimit;  // 0: none
  const char* reason;
  bool fileLeft;  // whether something stays at the path afterwards (what was there before)
};

const FailedWriteCase kFailedWrites[] = {
    {"DiskFull", [](const fs::path&) { return fs::path("/dev/full"); }, 0, "cannot write it: No space left on device",
     true},
    {"SizeLimitMidFile", [](const fs::path& rFolder) { return rFolder / "shot.png"; }, 40,
     "cannot write it: File too large", false},
    {"NoSuchFolder", [](const fs::path& rFolder) { return rFolder / "missing/shot.png"; }, 0,
     "cannot open it for writing: No such file or directory", false},
    {"AFolder", [](const fs::path& rFolder) { return rFolder; }, 0, "cannot open it for writing: Is a directory",
     true},
};

void PrintTo(const FailedWriteCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

class PngWriterFailure : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(PngWriterFailure, IsReportedWithTheFileAndTheReason) {
  TempFolder folder;
  const fs::path file = GetParam().target(folder.Path());
  std::string error;
  bool written = false;
  {
    std::unique_ptr<FileSizeLimit> limit;
    if (GetParam().sizeLimit > 0) limit = std::make_unique<FileSizeLimit>(GetParam().sizeLimit);
    written = eng::render::WriteRgbPngBottomUp(file, 4, 3, Pixels(), error);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(error, file.string() + ": " + GetParam().reason);
  EXPECT_EQ(fs::exists(file), GetParam().fileLeft);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngWriterFailure, ::testing::ValuesIn(kFailedWrites),
                         [](const auto& rInfo) { return std::string(rInfo.param.label); });

}  // namespace
}  // namespace apptest
