// The whole game, headless, as `tailor --headless --autoplay` runs it (app::RunHeadless with the
// game's bootstrap, a real preferences file in a fresh data folder, the built-in player tapping):
//   BM_AutoplayThirtyLevels  levels 1 .. 30 from a fresh save; game_s_per_wall_s is the game time
//                            played per second of wall clock (goal: at least 300), which holds the
//                            preferences store's disk syncs (every write is committed at once);
//                            game_s_per_cpu_s leaves those waits out.
//   BM_HeaviestLevelPlayed   the heaviest level (game_levels.h) played from the shop, its pieces
//                            unrolling and settling; every frame of it measured: the frame's CPU time
//                            (this thread's clock) as median, 99th percentile and worst, and the heap
//                            allocations it made (goal: none).
// A frame here is everything the World and the headless driver do from one frame to the next, less
// the built-in player's own look at the screen (it is not the game: two meters bracket it in the
// late-frame stage, so its time and allocations fall between them and are left out). The frames
// the level scene loads and unloads in are load hitches, reported apart (load_ms). No rendering:
// the window's draw is measured in render_bench.cpp.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "app/game_bootstrap.h"
#include "app/headless_run.h"
#include "engine/log.h"
#include "engine/world.h"
#include "engine/world_system.h"
#include "game_levels.h"
#include "thread_clock.h"

namespace gamebench {
namespace {

namespace fs = std::filesystem;

using benchclock::ThreadCpuSeconds;

struct FrameSample {
  double cpuSeconds = 0.0;
  long long allocations = 0;
};

// What the two meters saw over one run.
struct FrameLog {
  std::string scene;                 // the frames of this scene are kept
  std::vector<FrameSample> frames;   // reserved up front: keeping a sample allocates nothing
  std::vector<double> loadSeconds;   // frames that entered or left the scene
  // Where the game's part of the current frame began: the closing meter's reading.
  double since = -1.0;
  long long allocationsSince = 0;
  std::string sceneSince;
};

// The meter that opens the late-frame stage (added before the built-in player): it closes the
// game's part of the frame that began at the last closing reading.
class FrameEndMeter final : public eng::WorldSystem {
 public:
  FrameEndMeter(eng::World& rWorld, FrameLog& rLog) : WorldSystem(rWorld), mLog(rLog) {}
  eng::FrameStageMask Stages() const override { return eng::StageBit(eng::EFrameStage::LateFrame); }
  void RunStage(eng::EFrameStage, float) override {
    const double now = ThreadCpuSeconds();
    const long long allocations = benchalloc::Allocations();
    if (mLog.since < 0.0) return;
    const std::string& scene = GetWorld().ActiveSceneName();
    const bool inScene = scene == mLog.scene;
    const bool wasInScene = mLog.sceneSince == mLog.scene;
    if (inScene && wasInScene) {
      if (mLog.frames.size() < mLog.frames.capacity()) {
        mLog.frames.push_back({now - mLog.since, allocations - mLog.allocationsSince});
      }
    } else if ((inScene || wasInScene) && mLog.loadSeconds.size() < mLog.loadSeconds.capacity()) {
      mLog.loadSeconds.push_back(now - mLog.since);
    }
  }

 private:
  FrameLog& mLog;
};

// The meter that closes the late-frame stage (added after the built-in player): the game's part of
// the next frame starts here.
class FrameStartMeter final : public eng::WorldSystem {
 public:
  FrameStartMeter(eng::World& rWorld, FrameLog& rLog) : WorldSystem(rWorld), mLog(rLog) {}
  eng::FrameStageMask Stages() const override { return eng::StageBit(eng::EFrameStage::LateFrame); }
  void RunStage(eng::EFrameStage, float) override {
    // The scene name is copied into a string that already holds one as long (scene names are short).
    mLog.sceneSince = GetWorld().ActiveSceneName();
    mLog.allocationsSince = benchalloc::Allocations();
    mLog.since = ThreadCpuSeconds();
  }

 private:
  FrameLog& mLog;
};

struct RunResult {
  int exitCode = 1;
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;  // this thread's: the wall clock also holds the preferences' disk syncs
  int completedLevels = 0;
  int errorLines = 0;
  std::string firstError;
};

// One headless autoplay run in a fresh data folder: rLevels completed levels from rStartLevel (the
// game's zero-based level counter), frames logged into rLog when it is given.
RunResult PlayHeadless(int rLevels, int rStartLevel, uint64_t rSeed, FrameLog* rLog) {
  static int runs = 0;
  const fs::path data = fs::temp_directory_path() / ("tailor-game-bench-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(++runs));
  fs::remove_all(data);
  RunResult result;
  eng::Log::SetConsoleEnabled(false);
  const int sink = eng::Log::AddSink([&result](const eng::LogLine& rLine) {
    if (rLine.level != eng::ELogLevel::Error) return;
    if (result.errorLines++ == 0) result.firstError = rLine.message;
  });

  app::Options options;
  options.headless = true;
  options.autoplay = true;
  options.levels = rLevels;
  options.seed = rSeed;
  if (rStartLevel > 0) options.startLevel = rStartLevel;
  options.dataDir = data;
  options.assets = fs::path(TAILOR_ASSETS_DIR);

  app::GameBootstrap game = app::MakeGameBootstrap();
  if (rLog != nullptr) {
    const auto build = game.build;
    game.build = [build, rLog](app::GameContext& rContext) {
      if (!build(rContext)) return false;
      rContext.world.Systems().Ensure<FrameEndMeter>(*rLog);
      return true;
    };
    const auto startAutoplay = game.startAutoplay;
    game.startAutoplay = [startAutoplay, rLog](app::GameContext& rContext) {
      if (!startAutoplay(rContext)) return false;
      rContext.world.Systems().Ensure<FrameStartMeter>(*rLog);
      return true;
    };
  }
  const auto finish = game.finish;
  game.finish = [finish, &result](app::GameContext& rContext) {
    result.gameSeconds = rContext.world.GetTime().time;
    if (finish) finish(rContext);
  };

  std::ostringstream out;
  std::ostringstream err;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  result.exitCode = app::RunHeadless(options, game, out, err);
  result.cpuSeconds = ThreadCpuSeconds() - cpuStart;
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  eng::Log::RemoveSink(sink);
  fs::remove_all(data);

  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("autoplay: level ", 0) == 0 && line.find(" complete: ") != std::string::npos) ++result.completedLevels;
  }
  if (result.exitCode != 0 && result.firstError.empty()) result.firstError = err.str();
  return result;
}

// Skips the benchmark with the run's reason when it did not play every level cleanly.
bool RunWasClean(benchmark::State& rState, const RunResult& rRun, int rLevels) {
  std::string why;
  if (rRun.exitCode != 0) {
    why = "exit " + std::to_string(rRun.exitCode);
  } else if (rRun.completedLevels != rLevels) {
    why = std::to_string(rRun.completedLevels) + " of " + std::to_string(rLevels) + " levels completed";
  } else if (rRun.errorLines > 0) {
    why = std::to_string(rRun.errorLines) + " error lines";
  }
  if (why.empty()) return true;
  rState.SkipWithError((why + ": " + rRun.firstError).c_str());
  return false;
}

void BM_AutoplayThirtyLevels(benchmark::State& rState) {
  constexpr int kLevels = 30;
  double game = 0.0;
  double wall = 0.0;
  double cpu = 0.0;
  uint64_t seed = 3;
  for (auto _ : rState) {
    const RunResult run = PlayHeadless(kLevels, 0, seed++, nullptr);
    if (!RunWasClean(rState, run, kLevels)) return;
    game += run.gameSeconds;
    wall += run.wallSeconds;
    cpu += run.cpuSeconds;
    rState.SetIterationTime(run.wallSeconds);
  }
  rState.counters["game_s_per_wall_s"] = game / wall;
  rState.counters["game_s_per_cpu_s"] = game / cpu;
  rState.counters["game_s_per_run"] = game / static_cast<double>(rState.iterations());
  rState.counters["levels"] = kLevels;
}
BENCHMARK(BM_AutoplayThirtyLevels)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> rValues, double rShare) {
  if (rValues.empty()) return 0.0;
  std::sort(rValues.begin(), rValues.end());
  // Nearest rank: the smallest value with at least rShare of the values at or below it.
  const size_t rank = static_cast<size_t>(std::ceil(rShare * static_cast<double>(rValues.size())));
  return rValues[std::clamp<size_t>(rank, 1, rValues.size()) - 1];
}

void BM_HeaviestLevelPlayed(benchmark::State& rState) {
  const LevelWeight heaviest = HeaviestLevel();
  if (heaviest.level == 0) {
    rState.SkipWithError("the levels could not be weighed (the game's services did not start)");
    return;
  }
  std::vector<double> cpu;
  std::vector<double> loads;
  long long allocations = 0;
  long long framesAllocating = 0;
  long long mostInAFrame = 0;
  double gameSeconds = 0.0;
  uint64_t seed = 1;
  for (auto _ : rState) {
    FrameLog log;
    log.scene = std::to_string(heaviest.level);
    log.sceneSince.reserve(32);
    log.frames.reserve(1 << 16);
    log.loadSeconds.reserve(16);
    const RunResult run = PlayHeadless(1, heaviest.level - 1, seed++, &log);
    if (!RunWasClean(rState, run, 1)) return;
    if (log.frames.empty()) {
      rState.SkipWithError(("no frame of level " + log.scene + " was seen").c_str());
      return;
    }
    rState.SetIterationTime(run.wallSeconds);
    gameSeconds += run.gameSeconds;
    for (const FrameSample& frame : log.frames) {
      cpu.push_back(frame.cpuSeconds);
      allocations += frame.allocations;
      framesAllocating += frame.allocations > 0 ? 1 : 0;
      mostInAFrame = std::max(mostInAFrame, frame.allocations);
    }
    loads.insert(loads.end(), log.loadSeconds.begin(), log.loadSeconds.end());
  }
  const double frames = static_cast<double>(cpu.size());
  rState.counters["level"] = heaviest.level;
  rState.counters["pieces"] = heaviest.pieces;
  rState.counters["particles"] = heaviest.particles;
  rState.counters["frames"] = frames;
  rState.counters["median_ms"] = 1e3 * Percentile(cpu, 0.5);
  rState.counters["p99_ms"] = 1e3 * Percentile(cpu, 0.99);
  rState.counters["worst_ms"] = 1e3 * Percentile(cpu, 1.0);
  rState.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  rState.counters["frames_allocating"] = static_cast<double>(framesAllocating);
  rState.counters["most_allocs_in_a_frame"] = static_cast<double>(mostInAFrame);
  rState.counters["load_ms"] = 1e3 * Percentile(loads, 0.5);
}
BENCHMARK(BM_HeaviestLevelPlayed)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gamebench
