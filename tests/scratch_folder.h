// Test support shared by every test binary: a fresh folder under the system's temporary directory,
// removed with everything in it at the end, and reading a whole file.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace testsupport {

class TempFolder {
 public:
  explicit TempFolder(const std::string& rPrefix = "tailor-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (rPrefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) mPath = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  std::filesystem::path operator/(const std::string& rName) const { return mPath / rName; }

 private:
  std::filesystem::path mPath;
};

inline std::string ReadFile(const std::filesystem::path& rFile) {
  std::ifstream in(rFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
