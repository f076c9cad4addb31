/*
 * Turns a resources path into a file below a root folder, and a file into parsed JSON. FileOf
 * first judges the path as text, then resolves links and compares the real location with the root.
 * ParseFile tests the kind and size of a file before it reads the text and passes it to ParseText.
 * Path refusals come back in a string and file failures through the FieldReader, with an empty
 * result in both cases.
 */
#include "engine/assets/asset_files.h"

#include <fstream>
#include <system_error>

namespace eng::assetfiles {
namespace {

namespace fs = std::filesystem;

std::string Refused(std::string_view rPath, std::string_view rWhy) {
  return "resources path '" + std::string(rPath) + "' is refused: " + std::string(rWhy);
}

// Whether rPath lies inside rFolder, comparing whole components ("assets2" is not inside "assets").
bool IsInside(const fs::path& rPath, const fs::path& rFolder) {
  auto folder = rFolder.begin();
  auto path = rPath.begin();
  for (; folder != rFolder.end(); ++folder, ++path) {
    // A trailing separator shows up as an empty last component.
    if (folder->empty() && std::next(folder) == rFolder.end()) break;
    // A path that ends before the folder does lies above it and is refused; one equal to the
    // folder counts as inside.
    if (path == rPath.end() || *path != *folder) return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> FileOf(const fs::path& rRoot, std::string_view rPath, std::string_view rExtension,
                               std::string& rError) {
  if (rPath.empty()) {
    rError = Refused(rPath, "it is empty");
    return std::nullopt;
  }
  if (rPath.find('\\') != std::string_view::npos || rPath.find('\0') != std::string_view::npos) {
    rError = Refused(rPath, "only '/' separates folders");
    return std::nullopt;
  }
  if (rPath.front() == '/' || fs::path(rPath).is_absolute()) {
    rError = Refused(rPath, "an absolute path leaves the asset folder");
    return std::nullopt;
  }
  size_t start = 0;
  // The test is <= so that a trailing slash is noticed: for "UI/" the last round starts at 3, the
  // size, and finds an empty segment.
  while (start <= rPath.size()) {
    size_t end = rPath.find('/', start);
    if (end == std::string_view::npos) end = rPath.size();
    const std::string_view segment = rPath.substr(start, end - start);
    if (segment.empty()) {
      rError = Refused(rPath, "it has an empty folder name");
      return std::nullopt;
    }
    if (segment == "..") {
      rError = Refused(rPath, "'..' leaves the asset folder");
      return std::nullopt;
    }
    if (segment == ".") {
      rError = Refused(rPath, "'.' is not a folder name");
      return std::nullopt;
    }
    start = end + 1;
  }
  std::error_code error;
  // The extension is joined as text, so "a.b" with ".json" becomes "a.b.json" and keeps its dot.
  // weakly_canonical accepts a file that does not exist, which leaves a missing asset for
  // ParseFile to report.
  const fs::path file = fs::weakly_canonical(rRoot / (std::string(rPath) + std::string(rExtension)), error);
  if (error) {
    rError = Refused(rPath, error.message());
    return std::nullopt;
  }
  if (!IsInside(file, rRoot)) {
    rError = Refused(rPath, "a link leads out of the asset folder");
    return std::nullopt;
  }
  return file;
}

std::string DisplayName(const fs::path& rRoot, std::string_view rPath, std::string_view rExtension) {
  return rRoot.filename().string() + "/" + std::string(rPath) + std::string(rExtension);
}

std::optional<Json> ParseFile(const fs::path& rFile, FieldReader& rReader) {
  std::error_code error;
  if (!fs::is_regular_file(rFile, error)) {
    rReader.FailAt("", fs::exists(rFile, error) ? "is not a file" : "no such asset");
    return std::nullopt;
  }
  const auto size = fs::file_size(rFile, error);
  // Binary mode keeps the bytes read equal to the file's size; translated line ends would make the
  // count below fall short on Windows.
  std::ifstream stream(rFile, std::ios::binary);
  if (error || !stream) {
    rReader.FailAt("", "cannot be opened");
    return std::nullopt;
  }
  // A document of exactly 8,388,608 bytes still passes. The test stands before the buffer is
  // allocated.
  if (size > kMaxDocumentBytes) {
    rReader.FailAt("", "the document is " + std::to_string(size) + " bytes, more than a document may be (" +
                           std::to_string(kMaxDocumentBytes) + ")");
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(size), '\0');
  stream.read(text.data(), static_cast<std::streamsize>(size));
  // Fewer bytes than the size promised means a failed read or a file that shrank, and the
  // zero-filled rest must not reach the parser.
  if (stream.gcount() != static_cast<std::streamsize>(size)) {
    rReader.FailAt("", "cannot be read");
    return std::nullopt;
  }
  return ParseText(text, rReader);
}

}  // namespace eng::assetfiles
