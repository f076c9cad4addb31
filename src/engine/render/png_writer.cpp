#include "engine/render/png_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

// stb_image_write's code lives here, private to this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace eng::render {
namespace {

std::string ErrnoText(int rError) { return rError != 0 ? std::strerror(rError) : "unknown error"; }

// stb hands the encoded PNG over in pieces; they are gathered so that the file is written (and every
// write checked) by us, not by stb's own unchecked fwrite.
void Gather(void* rContext, void* rData, int rSize) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(rContext);
  const auto* data = static_cast<const uint8_t*>(rData);
  bytes->insert(bytes->end(), data, data + rSize);
}

// Empty once every byte is in the file and the file is closed; otherwise why not.
std::string WriteAll(const std::filesystem::path& rFile, const std::vector<uint8_t>& rBytes, bool& rCreatedFile) {
  struct stat before {};
  const bool existed = stat(rFile.c_str(), &before) == 0;
  const int fd = open(rFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return "cannot open it for writing: " + ErrnoText(errno);
  rCreatedFile = !existed;
  std::string failure;
  size_t written = 0;
  while (written < rBytes.size()) {
    const ssize_t count = write(fd, rBytes.data() + written, rBytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      failure = "cannot write it: " + (count < 0 ? ErrnoText(errno) : std::string("the file took no more bytes"));
      break;
    }
    written += static_cast<size_t>(count);
  }
  // A file system may report a failed write only when the file is closed (a quota, a network disk).
  if (close(fd) != 0 && failure.empty()) failure = "cannot write it: " + ErrnoText(errno);
  return failure;
}

}  // namespace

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
  std::vector<uint8_t> encoded;
  if (stbi_write_png_to_func(&Gather, &encoded, rWidth, rHeight, 3, flipped.data(), static_cast<int>(stride)) == 0 ||
      encoded.empty()) {
    rError = rFile.string() + ": cannot encode the PNG";
    return false;
  }
  bool created = false;
  if (std::string failure = WriteAll(rFile, encoded, created); !failure.empty()) {
    rError = rFile.string() + ": " + failure;
    // A file this call made and could not finish is no picture; it goes. A file that was there (or a
    // device such as /dev/full) is not ours to remove.
    struct stat status {};
    if (created && stat(rFile.c_str(), &status) == 0 && S_ISREG(status.st_mode)) unlink(rFile.c_str());
    return false;
  }
  return true;
}

}  // namespace eng::render
