// Cloth play: the roll's spiral and its display (UpdateRoll at S = 29 on the default 31 x 21 grid;
// goal under 10 us, no allocation), the same spiral by the rule as written (a fresh array, every
// vertex turned) and on a sheet that is not a flat grid, the pick ray against a 651-vertex sheet
// (goal well under 10 us), and the heaviest frame of a level: the biggest sheet settling on the
// others spread before it in the heaviest level, a whole World frame with its physics step (goal
// under 1 ms of CPU).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "game_levels.h"
#include "thread_clock.h"
#include "app/component_types.h"
#include "cloth_gameplay/cloth_layering.h"
#include "cloth_gameplay/cloth_mesh_create.h"
#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/cloth_spiral.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/cloth/cloth_components.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene3d/scene3d.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/game_services.h"

namespace {

constexpr float kFrame = eng::Time::kHeadlessFrame;

using benchclock::ThreadCpuSeconds;

// A roll on the default grid in a World of its own, first-activated (rolled by length - 1).
struct LoneRoll {
  eng::World world;
  ClothRoll* roll = nullptr;

  LoneRoll() {
    eng::Log::SetConsoleEnabled(false);
    app::RegisterComponentTypes();
    world.CreateObject("Solver").AddComponent<eng::ClothSolver>();
    eng::SceneObject& object = world.CreateObject("Roll");
    object.SetLayer(eng::LayerMask::NameToLayer("Cloth"));
    object.AddComponent<eng::MeshHolder>();
    object.AddComponent<ClothMeshCreate>();
    object.AddComponent<eng::MeshCollider>();
    object.AddComponent<eng::ClothBody>();
    object.AddComponent<eng::ClothRenderer>();
    object.AddComponent<eng::ClothCollider>();
    roll = &object.AddComponent<ClothRoll>();
    world.RunFrame(kFrame);
  }
};

void BM_UpdateRollS29(benchmark::State& rState) {
  LoneRoll lone;
  lone.roll->SetSpiralCount(29);
  lone.roll->UpdateRoll();
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    lone.roll->UpdateRoll();
    benchmark::ClobberMemory();
  }
  rState.counters["allocs_per_call"] =
      static_cast<double>(benchalloc::Allocations() - before) / static_cast<double>(rState.iterations());
}
BENCHMARK(BM_UpdateRollS29)->Unit(benchmark::kMicrosecond);

// The spiral alone (without writing the mesh and its normals).
void BM_SpiralS29(benchmark::State& rState, bool rFlatGrid) {
  std::vector<glm::vec3> sheet = ClothMeshCreate::GridPositions(30, 20);
  if (!rFlatGrid) {
    for (size_t i = 0; i < sheet.size(); ++i) sheet[i].y += 0.001f * static_cast<float>(i % 7);
  }
  ClothSpiral spiral;
  spiral.SetSheet(sheet, 21);
  std::vector<glm::vec3> out(sheet.size());
  for (auto _ : rState) {
    spiral.Build(29, 120.0f, 3.0f, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  rState.counters["one_column"] = spiral.TurnsOneColumn() ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_SpiralS29, flat_grid, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpiralS29, uneven_sheet, false)->Unit(benchmark::kMicrosecond);

// The rule as written: a fresh array each call, every vertex of the last j rows turned, j = 29 .. 1.
void BM_SpiralS29ByTheRule(benchmark::State& rState) {
  const std::vector<glm::vec3> flat = ClothMeshCreate::GridPositions(30, 20);
  for (auto _ : rState) {
    std::vector<glm::vec3> cur(flat);
    const int rows = 31;
    for (int j = 29; j >= 1; --j) {
      const float theta = glm::radians(3.0f * static_cast<float>(j + 1) - 120.0f);
      const float c = std::cos(theta);
      const float s = std::sin(theta);
      for (int r = rows - j; r < rows; ++r) {
        for (int col = 20; col >= 0; --col) {
          const glm::vec3 q = cur[static_cast<size_t>((rows - 1 - j) * 21 + col)];
          glm::vec3& p = cur[static_cast<size_t>(r * 21 + col)];
          const glm::vec3 d = p - q;
          p = q + glm::vec3(d.x, d.y * c - d.z * s, d.y * s + d.z * c);
        }
      }
    }
    benchmark::DoNotOptimize(cur.data());
  }
}
BENCHMARK(BM_SpiralS29ByTheRule)->Unit(benchmark::kMicrosecond);

// The pick ray against the 651-vertex sheet: rolled (the fresh roll) or spread flat, a ray that
// meets it and one that passes beside it.
void BM_MeshColliderRay(benchmark::State& rState, bool rRolled, bool rHit) {
  LoneRoll lone;
  eng::MeshCollider& collider = *lone.roll->PickCollider();
  if (!rRolled) collider.SetTriangles(ClothMeshCreate::GridPositions(30, 20), ClothMeshCreate::GridTriangles(30, 20));
  const glm::vec3 centre = collider.WorldCenter();
  const glm::vec3 from = centre + glm::vec3(0.1f, 3.0f, -0.8f);
  const glm::vec3 to = rHit ? centre + glm::vec3(0.05f, 0.0f, 0.0f) : centre + glm::vec3(0.0f, 0.0f, 2.0f);
  const eng::Ray ray{from, glm::normalize(to - from)};
  int hits = 0;
  for (auto _ : rState) {
    const auto hit = collider.Intersect(ray, 1000.0f);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  rState.counters["hit"] = hits > 0 ? 1 : 0;
  rState.counters["triangles"] = static_cast<double>(collider.Indices().size() / 3);
}
BENCHMARK_CAPTURE(BM_MeshColliderRay, rolled_hit, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MeshColliderRay, rolled_miss, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MeshColliderRay, flat_hit, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MeshColliderRay, flat_miss, false, false)->Unit(benchmark::kMicrosecond);

// The same ray tested against every triangle in turn, as the collider did before it kept boxes of
// its runs of triangles: the figure the boxes are measured against.
void BM_MeshRayEveryTriangle(benchmark::State& rState) {
  LoneRoll lone;
  const eng::MeshCollider& collider = *lone.roll->PickCollider();
  const glm::vec3 centre = collider.WorldCenter();
  const glm::vec3 from = centre + glm::vec3(0.1f, 3.0f, -0.8f);
  const eng::Ray ray{from, glm::normalize(centre + glm::vec3(0.05f, 0.0f, 0.0f) - from)};
  const auto& v = collider.Vertices();
  const auto& i = collider.Indices();
  for (auto _ : rState) {
    float best = 1000.0f;
    for (size_t k = 0; k + 2 < i.size(); k += 3) {
      const glm::vec3 e1 = v[i[k + 1]] - v[i[k]];
      const glm::vec3 e2 = v[i[k + 2]] - v[i[k]];
      const glm::vec3 p = glm::cross(ray.direction, e2);
      const float det = glm::dot(e1, p);
      if (std::abs(det) < 1e-12f) continue;
      const float inv = 1.0f / det;
      const glm::vec3 t0 = ray.origin - v[i[k]];
      const float u = glm::dot(t0, p) * inv;
      if (u < 0.0f || u > 1.0f) continue;
      const glm::vec3 q = glm::cross(t0, e1);
      const float w = glm::dot(ray.direction, q) * inv;
      if (w < 0.0f || u + w > 1.0f) continue;
      const float t = glm::dot(e2, q) * inv;
      if (t >= 0.0f && t < best) best = t;
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_MeshRayEveryTriangle)->Unit(benchmark::kMicrosecond);

// The heaviest shipped level (game_levels.h: the most cloth particles) in the whole game: every
// sheet but the biggest spread, then the biggest unrolled over them; each iteration is one World
// frame of 0.02 s (so it holds a physics step) while the last settles, its state cleared every 15
// steps so it always settles from flat. Times are this thread's CPU clock.
void BM_HeaviestLevelFrame(benchmark::State& rState) {
  eng::Log::SetConsoleEnabled(false);
  const gamebench::LevelWeight heaviest = gamebench::HeaviestLevel();
  if (heaviest.level == 0) {
    rState.SkipWithError("the levels could not be weighed (the game's services did not start)");
    return;
  }
  app::RegisterComponentTypes();
  eng::World world;
  eng::MemoryPrefsStore prefs;
  std::unique_ptr<GameServices> services =
      GameServices::Create(world, TAILOR_ASSETS_DIR, prefs, std::filesystem::temp_directory_path());
  if (services == nullptr) {
    rState.SkipWithError("no game services");
    return;
  }
  GameData::SetCurGameLevel(heaviest.level - 1);
  world.LoadScene(std::to_string(heaviest.level));
  for (int i = 0; i < 3; ++i) world.RunFrame(kFrame);
  std::vector<ClothRoll*> rolls;
  for (const auto& child : world.FindObject("Rolls")->Children()) rolls.push_back(child->GetComponent<ClothRoll>());
  // Bottom up by HigherClothes.
  std::vector<ClothRoll*> order;
  while (!rolls.empty()) {
    auto lowest = std::find_if(rolls.begin(), rolls.end(), [&](ClothRoll* rRoll) {
      return std::none_of(rolls.begin(), rolls.end(), [&](ClothRoll* rOther) { return rOther != rRoll && rOther->ListsAbove(rRoll); });
    });
    if (lowest == rolls.end()) lowest = rolls.begin();
    order.push_back(*lowest);
    rolls.erase(lowest);
  }
  // The biggest sheet goes last, onto the other five (spread directly: the finish is not measured).
  const auto biggest = std::max_element(order.begin(), order.end(), [](const ClothRoll* rA, const ClothRoll* rB) {
    return rA->OriginalVertices().size() < rB->OriginalVertices().size();
  });
  std::rotate(biggest, biggest + 1, order.end());
  PlayerController* controller = PlayerController::Instance();
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    controller->SetCurState(EPlayState::ClothSpread);
    order[i]->Spread();
    while (order[i]->IsMoving()) world.RunFrame(kFrame);
  }
  ClothRoll& last = *order.back();
  last.SetSpiralCount(0);
  last.UpdateRoll();
  eng::ClothBody& body = *last.SimBody();
  last.SimRenderer()->SetEnabled(true);
  body.ClearState();
  body.SetEnabled(true);
  double worst = 0.0;
  double total = 0.0;
  int steps = 0;
  for (auto _ : rState) {
    const double start = ThreadCpuSeconds();
    world.RunFrame(eng::Time::kFixedStep);
    const double seconds = ThreadCpuSeconds() - start;
    worst = std::max(worst, seconds);
    total += seconds;
    if (++steps % 15 == 0) {
      rState.PauseTiming();
      body.ClearState();
      rState.ResumeTiming();
    }
  }
  rState.counters["worst_ms"] = worst * 1e3;
  rState.counters["mean_ms"] = total * 1e3 / static_cast<double>(rState.iterations());
  rState.counters["obstacles"] = static_cast<double>(controller->simSolver->Sim().ObstacleCount());
  rState.counters["stack_level"] = static_cast<double>(controller->simSolver->Sim().StackLevel(body.Id()));
  rState.counters["particles"] = static_cast<double>(last.OriginalVertices().size());
  rState.counters["level"] = heaviest.level;
  services.reset();
}
BENCHMARK(BM_HeaviestLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
