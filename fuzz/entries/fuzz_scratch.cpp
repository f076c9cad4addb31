/*
 * Gives a fuzz process a folder named after its pid, and the helpers that fill it, cut up the
 * input and pick out logged errors. The folder, the asset copy and the process set-up sit in
 * function-local statics, so each is made on first use and shared by later runs in the same
 * process. Because the asset copy outlives a run, an entry has to clear or overwrite what an
 * earlier run may have left there.
 */
#include "fuzz_scratch.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/component_types.h"

namespace fuzzentry {
namespace fs = std::filesystem;

namespace {

void RemoveScratch() {
  std::error_code ignored;
  fs::remove_all(ScratchFolder(), ignored);
}

}  // namespace

const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path made = base / ("tailor-fuzz-" + std::to_string(::getpid()));
    // Pids are reused, so an earlier process may have left a folder of this name; it goes first so
    // that its files cannot leak into this run.
    fs::remove_all(made, error);
    fs::create_directories(made);
    std::atexit(RemoveScratch);
    return made;
  }();
  return folder;
}

fs::path FreshFolder(std::string_view rName) {
  const fs::path folder = ScratchFolder() / rName;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  return folder;
}

const fs::path& ShippedAssetsCopy() {
  static const fs::path copy = [] {
    const fs::path folder = ScratchFolder() / "shipped" / "assets";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    // The recursive copy creates the last folder itself but not those above it, so the parent has
    // to exist first.
    fs::create_directories(folder.parent_path());
    fs::copy(TAILOR_SHIPPED_ASSETS_DIR, folder, fs::copy_options::recursive);
    return folder;
  }();
  return copy;
}

std::string ReadFile(const fs::path& rFile) {
  std::ifstream in(rFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ShippedFile(std::string_view rRelative) { return ReadFile(fs::path(TAILOR_SHIPPED_ASSETS_DIR) / rRelative); }

void WriteFile(const fs::path& rFile, std::string_view rBytes) {
  fs::create_directories(rFile.parent_path());
  std::ofstream out(rFile, std::ios::binary | std::ios::trunc);
  out.write(rBytes.data(), static_cast<std::streamsize>(rBytes.size()));
}

// The pieces are views into rBytes, which must outlive them. There is at least one even for empty
// input, so callers may read parts[0] unchecked. With rMaxParts 2, "a\n--\nb\n--\nc" gives "a" and
// "b\n--\nc".
std::vector<std::string_view> SplitParts(std::span<const uint8_t> rBytes, size_t rMaxParts) {
  std::string_view rest(reinterpret_cast<const char*>(rBytes.data()), rBytes.size());
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < rMaxParts) {
    const size_t cut = rest.find(kPartSeparator);
    if (cut == std::string_view::npos) break;
    parts.push_back(rest.substr(0, cut));
    rest.remove_prefix(cut + kPartSeparator.size());
  }
  parts.push_back(rest);
  return parts;
}

void PrepareProcess() {
  static const bool prepared = [] {
    eng::Log::SetConsoleEnabled(false);
    app::RegisterComponentTypes();
    return true;
  }();
  (void)prepared;
}

ErrorCapture::ErrorCapture() = default;

std::vector<std::string> ErrorCapture::Errors() const {
  std::vector<std::string> lines;
  for (const eng::LogLine& line : mCapture.Lines()) {
    if (line.level == eng::ELogLevel::Error) lines.push_back(line.message);
  }
  return lines;
}

std::string ErrorCapture::Broken() const {
  for (const std::string& line : Errors()) {
    if (line.empty()) return "an empty error line";
    if (line.find('\n') != std::string::npos) return "an error spread over several lines: " + line;
  }
  return "";
}

}  // namespace fuzzentry
