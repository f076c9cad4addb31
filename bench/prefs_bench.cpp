// The preferences store's costs: a committed write to a file on disk, a read, and opening a file at
// start-up (which reads every row and runs the integrity check).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/prefs/prefs_store.h"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) mPath = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!mPath.empty()) fs::remove_all(mPath, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  bool Made() const { return !mPath.empty(); }
  fs::path File() const { return mPath / "prefs.sqlite3"; }

 private:
  fs::path mPath;
};

// About what a player accumulates: stars and best scores for a couple of hundred levels.
constexpr int kLevels = 200;

std::string LevelKey(int rLevel) { return "level." + std::to_string(rLevel) + ".best_stitch_score"; }

std::unique_ptr<eng::SqlitePrefsStore> OpenFilled(const BenchFolder& rFolder) {
  auto store = eng::SqlitePrefsStore::Open(rFolder.File());
  for (int level = 0; level < kLevels; ++level) store->SetInt(LevelKey(level), level * 10);
  return store;
}

// The figure that matters for the game: how long a SetInt blocks the frame. Each one is a statement
// step and an fsync of the write-ahead log, so this measures the disk as much as the code.
void BM_PrefsWriteToDisk(benchmark::State& rState) {
  BenchFolder folder;
  if (!folder.Made()) return rState.SkipWithError("could not make a temporary folder");
  auto store = OpenFilled(folder);
  if (!store->IsSavingToFile()) return rState.SkipWithError("the store could not open its file");
  const std::string key = LevelKey(kLevels / 2);
  int value = 0;
  for (auto _ : rState) store->SetInt(key, ++value);
}
BENCHMARK(BM_PrefsWriteToDisk)->Unit(benchmark::kMicrosecond);

void BM_PrefsRead(benchmark::State& rState) {
  BenchFolder folder;
  if (!folder.Made()) return rState.SkipWithError("could not make a temporary folder");
  auto store = OpenFilled(folder);
  const std::string key = LevelKey(kLevels / 2);
  for (auto _ : rState) benchmark::DoNotOptimize(store->GetInt(key, -1));
}
BENCHMARK(BM_PrefsRead);

void BM_PrefsOpenFilledFile(benchmark::State& rState) {
  BenchFolder folder;
  if (!folder.Made()) return rState.SkipWithError("could not make a temporary folder");
  OpenFilled(folder).reset();
  for (auto _ : rState) {
    auto store = eng::SqlitePrefsStore::Open(folder.File());
    benchmark::DoNotOptimize(store->GetInt(LevelKey(0)));
  }
}
BENCHMARK(BM_PrefsOpenFilledFile)->Unit(benchmark::kMicrosecond);

// The first start: a new file made complete under a temporary name and renamed into place (two
// syncs of the file, one of the folder) before it is opened like any other.
void BM_PrefsOpenNewFile(benchmark::State& rState) {
  for (auto _ : rState) {
    rState.PauseTiming();
    auto folder = std::make_unique<BenchFolder>();
    if (!folder->Made()) return rState.SkipWithError("could not make a temporary folder");
    rState.ResumeTiming();
    auto store = eng::SqlitePrefsStore::Open(folder->File());
    benchmark::DoNotOptimize(store->IsSavingToFile());
    store.reset();
    rState.PauseTiming();
    folder.reset();
    rState.ResumeTiming();
  }
}
BENCHMARK(BM_PrefsOpenNewFile)->Unit(benchmark::kMicrosecond);

}  // namespace

