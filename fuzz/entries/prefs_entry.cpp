// The preferences store over a file of arbitrary bytes: it opens (moving a file it refuses aside,
// bytes unchanged, with one error line), serves reads, commits a write, and the write is there when
// the file is opened again; nothing crashes and nothing the player had is overwritten.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/prefs_store.h"
#include "fuzz_scratch.h"

namespace fuzzentry {
namespace fs = std::filesystem;

namespace {

// Keys the game keeps, read as the game reads them.
constexpr const char* kGameKeys[] = {"GameLevel", "PlayerMoney", "PrizeProgressValue", "CurSelectSkinIndex", "SoundIsOn", "Skin3", ""};
constexpr const char* kWrittenKey = "FuzzWritten";
constexpr int kWrittenValue = -123456789;

// The files the store moved aside ("prefs.sqlite3.corrupt-<time>"), without their journals.
std::vector<fs::path> MovedAside(const fs::path& rFolder) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(rFolder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("prefs.sqlite3.corrupt-", 0) != 0) continue;
    if (name.find("-journal") != std::string::npos || name.find("-wal") != std::string::npos ||
        name.find("-shm") != std::string::npos) {
      continue;
    }
    found.push_back(entry.path());
  }
  return found;
}

}  // namespace

Outcome RunPrefs(std::span<const uint8_t> rBytes) {
  PrepareProcess();
  const fs::path folder = FreshFolder("prefs");
  const fs::path file = folder / "prefs.sqlite3";
  const std::string original(reinterpret_cast<const char*>(rBytes.data()), rBytes.size());
  WriteFile(file, original);

  Outcome outcome;
  ErrorCapture errors;
  bool saving = false;
  {
    std::unique_ptr<eng::SqlitePrefsStore> store = eng::SqlitePrefsStore::Open(file);
    const size_t openErrors = errors.Count();
    const std::vector<fs::path> aside = MovedAside(folder);
    if (aside.size() > 1) outcome.broken = "one damaged file was moved aside " + std::to_string(aside.size()) + " times";
    if (aside.size() == 1 && ReadFile(aside[0]) != original) outcome.broken = "the file moved aside lost bytes";
    if (aside.size() == 1 && openErrors != 1) {
      outcome.broken = "a file moved aside with " + std::to_string(openErrors) + " error lines";
    }
    if (aside.empty() && !original.empty() && !fs::exists(file)) outcome.broken = "the file is gone and kept nowhere";
    for (const char* key : kGameKeys) (void)store->GetInt(key, 0);
    store->SetInt(kWrittenKey, kWrittenValue);
    if (store->GetInt(kWrittenKey) != kWrittenValue) outcome.broken = "a write did not read back in the same session";
    store->DeleteKey(kGameKeys[0]);
    saving = store->IsSavingToFile();
  }
  if (outcome.broken.empty() && saving) {
    const size_t before = errors.Count();
    std::unique_ptr<eng::SqlitePrefsStore> again = eng::SqlitePrefsStore::Open(file);
    if (errors.Count() != before) {
      outcome.broken = "the store's own file was refused when opened again: " + errors.Errors()[before];
    } else if (again->GetInt(kWrittenKey) != kWrittenValue) {
      outcome.broken = "a committed write was not in the file when opened again";
    } else if (again->HasKey(kGameKeys[0])) {
      outcome.broken = "a committed delete was undone when opened again";
    }
  }
  outcome.errors = errors.Errors();
  if (outcome.broken.empty()) outcome.broken = errors.Broken();
  return outcome;
}

}  // namespace fuzzentry
