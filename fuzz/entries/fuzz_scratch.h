// Support shared by the fuzz entries: a scratch folder per process (in memory when /dev/shm is
// there, so thousands of runs a second do not wear a disk), a copy of the shipped assets inside it
// made once per process, input split into its documents, and a log capture that also checks each
// error is one line. The component types are registered once per process, as at start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "fuzz_entries.h"

namespace fuzzentry {

// The process's scratch folder, created at the first call; removed when the process exits normally.
const std::filesystem::path& ScratchFolder();
// An emptied folder rName inside the scratch folder.
std::filesystem::path FreshFolder(std::string_view rName);
// <scratch>/shipped/assets: the shipped asset folder, copied at the first call.
const std::filesystem::path& ShippedAssetsCopy();
// A whole file as bytes (empty when there is none).
std::string ReadFile(const std::filesystem::path& rFile);
// The shipped file at rRelative below the asset folder, as bytes (empty when there is none).
std::string ShippedFile(std::string_view rRelative);

void WriteFile(const std::filesystem::path& rFile, std::string_view rBytes);

// The input cut at each kPartSeparator, at most rMaxParts pieces (the last keeps any later separator).
std::vector<std::string_view> SplitParts(std::span<const uint8_t> rBytes, size_t rMaxParts);

// Once per process: every component type and asset kind, console logging off.
void PrepareProcess();

// Error lines logged while it lives; broken() names an error spread over several lines.
class ErrorCapture {
 public:
  ErrorCapture();
  std::vector<std::string> Errors() const;
  size_t Count() const { return Errors().size(); }
  // The first broken promise about the lines themselves, or empty.
  std::string Broken() const;

 private:
  eng::LogCapture mCapture;
};

}  // namespace fuzzentry
