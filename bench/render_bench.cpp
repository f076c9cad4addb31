// One frame of a shop-sized 3D scene: 200 boxes and rounded boxes in four materials, a 651-vertex
// cloth sheet rewritten every frame (21 x 31 vertices, as a level's sheet), 500 particles in two
// systems, a light with soft shadows, and a canvas of 60 widgets.
//   BM_RenderListBuild    the headless part: the sheet's rewrite and normals, then the render list
//                         (culling, grouping, sorting, the shadow box and its casters). No GL.
//   BM_RenderFrameSubmit  the whole CPU side of a drawn frame: the same, then Renderer::Draw issuing
//                         every GL call (shadow map, scene, particles, UI), without waiting for the GPU;
//                         into the 540 x 960 window, and into a 1 x 1 viewport (the shadow map keeps its
//                         size), which leaves the driver little to rasterise.
//                         It needs a display (run `xvfb-run -a scripts/bench`); without one it is skipped.
// Both report allocations per frame; the second also the draw calls of a frame, by pass.
// Under Xvfb the driver is Mesa's llvmpipe, which shades and rasterises on the CPU, much of it on the
// calling thread: its time is the driver's, not ours. `GALLIUM_NOOP=1 xvfb-run -a ...` keeps Mesa's GL
// front end but drops every draw, which measures what we submit. Measured on the 15-core build machine
// (medians of 5; the llvmpipe figures move by a millisecond from run to run with the machine's load):
//   BM_RenderListBuild                 23 us, 0 allocations
//   BM_RenderFrameSubmit 540 x 960      8.5 ms under llvmpipe (10.6 ms with LP_NUM_THREADS=0),
//                                       0.095 ms with GALLIUM_NOOP=1; 0 allocations; 11 draw calls
//                                       (3 shadow, 3 opaque, 1 blended, 2 particle systems, 2 UI)
//   callgrind, one frame, LP_NUM_THREADS=0: 401 M instructions, 99.4 % of them in the driver
//   (llvmpipe's generated code 66 %, swrast_dri.so 34 %); inside Renderer::Draw with GALLIUM_NOOP=1:
//   0.92 M instructions, 7 % in Mesa.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/log.h"
#include "engine/physics/camera.h"
#include "engine/platform/sdl/sdl_driver.h"
#include "engine/render/renderer.h"
#include "engine/render_list/render_list.h"
#include "engine/scene3d/scene3d.h"
#include "engine/ui/ui.h"
#include "engine/world.h"

namespace {

class Burst final : public eng::IParticleSource {
 public:
  std::span<const eng::ParticleDraw> Particles() const override { return particles; }
  const eng::Material* ParticleMaterial() const override { return nullptr; }
  bool ParticlesVisible() const override { return true; }
  std::vector<eng::ParticleDraw> particles;
};

struct ShopScene {
  eng::World world;
  std::vector<std::shared_ptr<eng::Material>> materials;
  eng::Mesh* sheet = nullptr;
  Burst bursts[2];
  float clock = 0.0f;

  ShopScene() {
    world.SetScreenSize({540, 960});
    eng::SceneObject& eye = world.CreateObject("Camera");
    eye.GetTransform().SetLocalPosition({0, 6, -8});
    eye.GetTransform().SetLocalEulerAngles({35, 0, 0});
    eye.AddComponent<eng::Camera>().isMain = true;
    eng::SceneObject& sun = world.CreateObject("Sun");
    sun.GetTransform().SetLocalEulerAngles({50, -30, 0});
    sun.AddComponent<eng::DirectionalLight>();
    for (const char* colour : {"wood", "cloth", "glass", "metal"}) {
      auto material = std::make_shared<eng::Material>();
      material->name = colour;
      materials.push_back(material);
    }
    materials[2]->blend = eng::EBlendMode::AlphaBlend;
    materials[2]->baseColor.a = 0.5f;
    const auto box = eng::MakeSharedMesh({eng::EMeshShape::Box, glm::vec3(0.4f)});
    const auto rounded = eng::MakeSharedMesh({eng::EMeshShape::RoundedBox, glm::vec3(0.4f), 0.08f});
    for (int i = 0; i < 200; ++i) {
      eng::SceneObject& object = world.CreateObject("Item" + std::to_string(i));
      object.GetTransform().SetLocalPosition({static_cast<float>(i % 20) * 0.6f - 6.0f, 0.2f, static_cast<float>(i / 20) * 0.8f - 2.0f});
      object.AddComponent<eng::MeshHolder>().SetSharedMesh(i % 3 == 0 ? rounded : box);
      object.AddComponent<eng::MeshRenderer>().SetSharedMaterial(materials[static_cast<size_t>(i % 4)]);
    }
    eng::SceneObject& cloth = world.CreateObject("Sheet");
    cloth.GetTransform().SetLocalPosition({-0.5f, 0.5f, 0.0f});
    auto& holder = cloth.AddComponent<eng::MeshHolder>();
    holder.SetSharedMesh(eng::MakeSharedMesh({eng::EMeshShape::Plane, {1.0f, 0.0f, 1.5f}, 0.5f, 1.0f, 20}));
    cloth.AddComponent<eng::MeshRenderer>().SetSharedMaterial(materials[1]);
    sheet = &holder.GetMesh();
    // 21 x 21 from the shape; a level's sheet is 21 x 31: the bench asks for the real count.
    std::vector<glm::vec3> positions;
    std::vector<uint32_t> triangles;
    for (int row = 0; row <= 30; ++row) {
      for (int column = 0; column <= 20; ++column) positions.push_back({0.05f * static_cast<float>(column), 0.0f, 0.05f * static_cast<float>(row)});
    }
    for (uint32_t row = 0; row < 30; ++row) {
      for (uint32_t column = 0; column < 20; ++column) {
        const uint32_t c = row * 21 + column;
        triangles.insert(triangles.end(), {c, c + 21, c + 1, c + 1, c + 21, c + 22});
      }
    }
    sheet->SetPositions(positions);
    sheet->SetUvs(std::vector<glm::vec2>(positions.size(), glm::vec2(0.0f)));
    sheet->SetTriangles(triangles);
    sheet->RecalculateNormals();
    for (int b = 0; b < 2; ++b) {
      for (int i = 0; i < 250; ++i) {
        const float angle = static_cast<float>(i) * 0.7f;
        bursts[b].particles.push_back({{std::cos(angle) + static_cast<float>(b) * 2.0f, 1.0f + 0.002f * static_cast<float>(i), std::sin(angle)}, 0.1f,
                                       {1.0f, 0.8f, 0.3f, 0.8f}, angle});
      }
      eng::RenderList::Of(world).AddParticleSource(&bursts[b]);
    }
    BuildUi();
    world.RunFrame(eng::Time::kHeadlessFrame);
  }
  ~ShopScene() {
    for (Burst& burst : bursts) eng::RenderList::Of(world).RemoveParticleSource(&burst);
  }

  void BuildUi() {
    eng::SceneObject& holder = world.CreateObject("UI");
    eng::SceneObject& canvas = world.CreateObject("Canvas", &holder);
    canvas.AddComponent<eng::UiCanvas>();
    for (int i = 0; i < 30; ++i) {
      eng::SceneObject& button = world.CreateObject("Button" + std::to_string(i), &canvas);
      auto& rect = button.AddComponent<eng::UiRect>();
      rect.SetAnchors({0, 0}, {0, 0});
      rect.SetSize({300, 100});
      rect.SetAnchoredPosition({static_cast<float>(i % 3) * 350.0f + 180.0f, static_cast<float>(i / 3) * 180.0f + 100.0f});
      button.AddComponent<eng::UiImage>();
      eng::SceneObject& label = world.CreateObject("Label", &button);
      auto& labelRect = label.AddComponent<eng::UiRect>();
      labelRect.SetAnchors({0, 0}, {1, 1});
      label.AddComponent<eng::UiText>().SetText("Item " + std::to_string(i));
    }
  }

  // The cloth moves: a travelling wave, with normals recomputed, as the solver's renderer will.
  void MoveSheet() {
    clock += 1.0f / 60.0f;
    for (glm::vec3& position : sheet->EditPositions()) position.y = 0.03f * std::sin(position.x * 8.0f + position.z * 5.0f + clock * 4.0f);
    sheet->RecalculateNormals();
  }
};

void BM_RenderListBuild(benchmark::State& rState) {
  ShopScene scene;
  eng::RenderFrame frame;
  eng::RenderList& list = eng::RenderList::Of(scene.world);
  scene.MoveSheet();
  list.Build(frame);
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    scene.MoveSheet();
    list.Build(frame);
    benchmark::DoNotOptimize(frame.opaque.data());
  }
  const double iterations = static_cast<double>(rState.iterations());
  rState.counters["allocs_per_frame"] = static_cast<double>(benchalloc::Allocations() - before) / iterations;
  rState.counters["opaque"] = static_cast<double>(frame.opaque.size());
  rState.counters["blended"] = static_cast<double>(frame.blended.size());
  rState.counters["casters"] = static_cast<double>(frame.shadowCasters.size());
}
BENCHMARK(BM_RenderListBuild)->Unit(benchmark::kMicrosecond);

void BM_RenderFrameSubmit(benchmark::State& rState) {
  eng::Log::SetConsoleEnabled(false);
  ShopScene scene;
  eng::SdlDriverConfig config;
  config.vsync = false;
  std::string error;
  std::unique_ptr<eng::SdlDriver> driver = eng::SdlDriver::Open(scene.world, config, error);
  if (driver == nullptr) {
    rState.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  eng::Renderer& renderer = driver->GetRenderer();
  const int width = static_cast<int>(rState.range(0));
  const int height = static_cast<int>(rState.range(1));
  for (int warm = 0; warm < 3; ++warm) {
    scene.MoveSheet();
    renderer.Draw(scene.world, width, height);
  }
  glFinish();
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    scene.MoveSheet();
    renderer.Draw(scene.world, width, height);
    // Keeps the driver's queue from growing without bound; not timed as submission.
    rState.PauseTiming();
    glFinish();
    rState.ResumeTiming();
  }
  const double iterations = static_cast<double>(rState.iterations());
  rState.counters["allocs_per_frame"] = static_cast<double>(benchalloc::Allocations() - before) / iterations;
  const eng::RenderStats& stats = renderer.LastStats();
  rState.counters["draw_calls"] = stats.drawCalls;
  rState.counters["shadow"] = stats.shadowDrawCalls;
  rState.counters["opaque"] = stats.opaqueDrawCalls;
  rState.counters["blended"] = stats.blendedDrawCalls;
  rState.counters["particles"] = stats.particleDrawCalls;
  rState.counters["ui"] = stats.uiDrawCalls;
  rState.counters["mesh_reallocs"] = stats.meshReallocations;
  driver.reset();
}
BENCHMARK(BM_RenderFrameSubmit)->Unit(benchmark::kMicrosecond)->ArgNames({"w", "h"})->Args({540, 960})->Args({1, 1});

}  // namespace
