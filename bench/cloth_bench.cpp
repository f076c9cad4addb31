// Our cloth solver: the game's sheet settling for 0.3 s onto the surface and onto two spread sheets
// at 5, 10 and 20 passes per step (the scenes and pass counts Bullet settles in
// cloth_bullet_bench.cpp), the cost against sheet size, and the heaviest step of a level (a sheet
// settling onto five spread sheets). Counters: step_time (CPU per 0.02 s step), the settle quality of
// cloth_scene.h, and allocs_per_step, which must read 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "alloc_counter.h"
#include "cloth_scene.h"
#include "clothsim/clothsim.h"
#include "thread_clock.h"

namespace clothbench {
namespace {

using benchclock::ThreadCpuSeconds;

// rPasses: constraint passes per 0.02 s step. Ours runs one pass per substep, so the passes are
// its substeps; 0 keeps the game's count.
clothsim::SolverSettings BenchSettings(int rPasses = 0) {
  clothsim::SolverSettings settings;
  settings.thickness = kThickness;
  if (rPasses > 0) settings.substeps = rPasses;
  return settings;
}

clothsim::BodyId AddSheet(clothsim::Solver& rSolver, const std::vector<glm::vec3>& rRest, int rRows, int rColumns,
                          const glm::mat4& rStart) {
  clothsim::BodyDesc desc;
  desc.rows = rRows;
  desc.columns = rColumns;
  desc.restPositions = rRest;
  desc.localToWorld = rStart;
  desc.material.particleMass = kParticleMass;
  return rSolver.CreateBody(desc).Value();
}

// The scene's spread sheets as obstacles: flat sheets of the game's grid at their heights.
void AddSpreadSheets(clothsim::Solver& rSolver, const SceneSetup& rScene) {
  int level = 0;
  for (const FlatSheet& sheet : SpreadSheets(rScene)) {
    std::vector<glm::vec3> vertices = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
    for (glm::vec3& p : vertices) p += sheet.corner;
    const std::vector<uint32_t> indices = clothsim::GridTriangles(kRows, kColumns);
    clothsim::ObstacleDesc desc;
    desc.vertices = vertices;
    desc.indices = indices;
    desc.stackLevel = level++;
    (void)rSolver.RegisterObstacle(desc);
  }
}

std::vector<glm::vec3> World(const clothsim::Solver& rSolver, clothsim::BodyId rBody) {
  std::vector<glm::vec3> positions(static_cast<size_t>(rSolver.ParticleCount(rBody)));
  (void)rSolver.ReadWorldPositions(rBody, positions);
  return positions;
}

// One settle: back to the start, then the game's 15 steps.
void Settle(clothsim::Solver& rSolver, clothsim::BodyId rBody) {
  (void)rSolver.ResetToRest(rBody);
  for (int s = 0; s < kSettleSteps; ++s) (void)rSolver.Step(kStep);
}

// Heap allocations over rSettles more settles, per step: counted apart from the timed loop, so the
// benchmark library's own bookkeeping is not in it.
double AllocationsPerStep(clothsim::Solver& rSolver, clothsim::BodyId rBody, int rSettles = 20) {
  const long long before = benchalloc::Allocations();
  for (int k = 0; k < rSettles; ++k) {
    (void)rSolver.ResetToRest(rBody);
    for (int s = 0; s < kSettleSteps; ++s) (void)rSolver.Step(kStep);
  }
  return static_cast<double>(benchalloc::Allocations() - before) / (rSettles * kSettleSteps);
}

void ReportSteps(benchmark::State& rState, double rAllocationsPerStep, int rParticles) {
  rState.counters["step_time"] =
      benchmark::Counter(kSettleSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  rState.counters["allocs_per_step"] = rAllocationsPerStep;
  rState.counters["particles"] = rParticles;
  rState.counters["ns_per_particle_step"] = benchmark::Counter(
      static_cast<double>(kSettleSteps) * rParticles * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The game's sheet settling for 0.3 s. Args: two spread sheets (0: onto the surface, 1: onto two
// spread sheets), constraint passes per step (the game's 10, and 5 and 20, as BM_BulletSettle runs).
void BM_ClothSettle(benchmark::State& rState) {
  SceneSetup scene;
  scene.support = rState.range(0) == 0 ? ESupport::Surface : ESupport::TwoSheets;
  clothsim::Solver solver;
  (void)solver.SetSettings(BenchSettings(static_cast<int>(rState.range(1))));
  AddSpreadSheets(solver, scene);
  const std::vector<glm::vec3> rest = RestLocal(scene);
  const clothsim::BodyId sheet = AddSheet(solver, rest, scene.rows, scene.columns, SheetStart(scene));
  Settle(solver, sheet);
  for (auto _ : rState) Settle(solver, sheet);
  ReportSteps(rState, AllocationsPerStep(solver, sheet), scene.rows * scene.columns);

  // The quality of one settle, measured outside the timed loop.
  (void)solver.ResetToRest(sheet);
  for (int s = 0; s + 1 < kSettleSteps; ++s) (void)solver.Step(kStep);
  const std::vector<glm::vec3> beforeLast = World(solver, sheet);
  (void)solver.Step(kStep);
  ReportQuality(rState, QualityMeter(scene).Measure(beforeLast, World(solver, sheet)));
  rState.counters["substeps"] = solver.Settings().substeps;
}
BENCHMARK(BM_ClothSettle)
    ->ArgNames({"two_sheets", "passes"})
    ->ArgsProduct({{0, 1}, {5, 10, 20}})
    ->Unit(benchmark::kMicrosecond);

// Cost against sheet size, settling on the surface: 651, 2,600 and 10,000 particles. Linear growth
// reads as a flat ns_per_particle_step.
void BM_ClothSettleSize(benchmark::State& rState) {
  SceneSetup scene;
  scene.rows = static_cast<int>(rState.range(0));
  scene.columns = static_cast<int>(rState.range(1));
  clothsim::Solver solver;
  (void)solver.SetSettings(BenchSettings());
  const std::vector<glm::vec3> rest = RestLocal(scene);
  const clothsim::BodyId sheet = AddSheet(solver, rest, scene.rows, scene.columns, SheetStart(scene));
  Settle(solver, sheet);
  for (auto _ : rState) Settle(solver, sheet);
  ReportSteps(rState, AllocationsPerStep(solver, sheet), scene.rows * scene.columns);
}
BENCHMARK(BM_ClothSettleSize)
    ->ArgNames({"rows", "columns"})
    ->Args({31, 21})
    ->Args({65, 40})
    ->Args({100, 100})
    ->Unit(benchmark::kMicrosecond);

// The heaviest step of a level: the sixth sheet settling onto five spread before it, each of those
// dropped, settled and registered the game's way. max_step_time is the dearest single step seen.
void BM_ClothHeaviestFrame(benchmark::State& rState) {
  clothsim::Solver solver;
  (void)solver.SetSettings(BenchSettings());
  const std::vector<glm::vec3> rest = clothsim::MakeFlatGrid(kRows, kColumns, kCell);
  for (int k = 0; k < 5; ++k) {
    const float kf = static_cast<float>(k);
    const clothsim::BodyId earlier =
        AddSheet(solver, rest, kRows, kColumns,
                 glm::translate(glm::mat4(1.0f), {0.08f * kf, 0.02f + 0.008f * kf, 0.1f * kf}));
    for (int s = 0; s < kSettleSteps; ++s) (void)solver.Step(kStep);
    (void)solver.RegisterBodyAsObstacle(earlier);
    (void)solver.SetBodyEnabled(earlier, false);
  }
  const clothsim::BodyId sheet = AddSheet(
      solver, rest, kRows, kColumns,
      glm::rotate(glm::translate(glm::mat4(1.0f), {0.25f, 0.09f, 0.3f}), glm::radians(-3.0f), glm::vec3(1, 0, 0)));
  Settle(solver, sheet);
  double worst = 0.0;
  for (auto _ : rState) {
    (void)solver.ResetToRest(sheet);
    for (int s = 0; s < kSettleSteps; ++s) {
      const double start = ThreadCpuSeconds();
      (void)solver.Step(kStep);
      worst = std::max(worst, ThreadCpuSeconds() - start);
    }
  }
  ReportSteps(rState, AllocationsPerStep(solver, sheet), kRows * kColumns);
  rState.counters["max_step_us"] = worst * 1e6;
  rState.counters["stack_level"] = solver.StackLevel(sheet);
}
BENCHMARK(BM_ClothHeaviestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace clothbench
