// The renderer with a real GL context (a window on a virtual X screen): particles drawn as one call
// per system where they are, a sheet rewritten every frame streamed without reallocating its buffer,
// every shader building as GLSL ES 3.00 too, and a shader the driver refuses falling back to magenta.
#define STB_IMAGE_IMPLEMENTATION
#include "render_fixture.h"

#include "engine/render/gl_shader.h"
#include "engine/render/scene_programs.h"
#include "engine/scene3d/scene3d.h"

namespace {

using rendertest::Burst;
using rendertest::kHeight;
using rendertest::kWidth;
using rendertest::RendererTest;

// Pixels are read back as well as counters, so a merged call that puts the quads in the wrong
// place fails too. Both bursts lie at depth 5, one unit to either side of the view's centre.
TEST_F(RendererTest, EachParticleSystemIsOneDrawCallOfCameraFacingQuadsWhereTheParticlesAre) {
  Burst left;
  Burst right;
  // The burst is handed a raw pointer, so this shared pointer keeps the material alive until the
  // shot is done.
  auto glow = std::make_shared<eng::Material>();
  glow->baseColor = glm::vec4(0.2f, 1.0f, 0.2f, 1.0f);
  glow->blend = eng::EBlendMode::Additive;
  right.material = glow.get();
  // The spread repeats after ten particles, from 0 to 0.09, so 25 particles sit on each of ten
  // close spots and the burst stays a compact blob around x = -1 or x = 1.
  for (int i = 0; i < 250; ++i) {
    const float spread = static_cast<float>(i % 10) * 0.01f;
    left.particles.push_back({{-1.0f + spread, spread, 5.0f}, 0.6f, {1.0f, 0.1f, 0.1f, 1.0f}, 0.3f * static_cast<float>(i)});
    // These particles are white, so the green read back later can come only from the material's
    // base colour.
    right.particles.push_back({{1.0f - spread, spread, 5.0f}, 0.6f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f});
  }
  eng::RenderList& list = eng::RenderList::Of(world);
  list.AddParticleSource(&left);
  list.AddParticleSource(&right);
  Shoot();
  EXPECT_EQ(driver->GetRenderer().LastStats().drawCalls, 2) << "500 particles in two systems";
  // One unit at depth 5 is kHeight / (2 tan 30 deg * 5) pixels.
  const float pixelsPerUnit = static_cast<float>(kHeight) / (2.0f * std::tan(glm::radians(30.0f)) * 5.0f);
  // A sideways offset of one unit becomes that many pixels from the middle column. With a height
  // of 480, for example, it would be 480 / 5.77, about 83 pixels.
  const int leftX = static_cast<int>(kWidth / 2 - 1.0f * pixelsPerUnit);
  const int rightX = static_cast<int>(kWidth / 2 + 1.0f * pixelsPerUnit);
  const glm::ivec3 red = Pixel(leftX, kHeight / 2);
  const glm::ivec3 green = Pixel(rightX, kHeight / 2);
  EXPECT_GT(red.r, 150);
  EXPECT_LT(red.g, 80);
  EXPECT_GT(green.g, 200) << "additive glow adds up";
  // Red and green are summed, so a stray quad of either burst at the centre breaks the limit.
  EXPECT_LT(Pixel(kWidth / 2, kHeight / 2).r + Pixel(kWidth / 2, kHeight / 2).g, 20) << "nothing between the two bursts";
  // The list was given the addresses of two locals, so they are taken out before the bursts go out
  // of scope.
  list.RemoveParticleSource(&left);
  list.RemoveParticleSource(&right);
}

TEST_F(RendererTest, ASheetRewrittenEveryFrameIsStreamedIntoTheSameBufferWithoutReallocating) {
  eng::SceneObject& sheet = world.CreateObject("Sheet");
  sheet.GetTransform().SetLocalPosition({0, -0.5f, 3});
  auto& holder = sheet.AddComponent<eng::MeshHolder>();
  holder.SetSharedMesh(eng::MakeSharedMesh({eng::EMeshShape::Plane, {1.0f, 0, 1.5f}, 0.5f, 1.0f, 20}));
  auto& renderer = sheet.AddComponent<eng::MeshRenderer>();
  auto cloth = std::make_shared<eng::Material>();
  cloth->doubleSided = true;
  renderer.SetSharedMaterial(cloth);
  // The shared plane is assigned before this reference is taken; the loop edits the sheet's
  // vertices through it.
  eng::Mesh& mesh = holder.GetMesh();
  Shoot();
  // The first shot has to send the mesh once. That gives the buffer which the later frames are
  // expected to reuse.
  EXPECT_EQ(driver->GetRenderer().LastStats().meshUploads, 1);
  for (int frame = 0; frame < 5; ++frame) {
    // The frame number shifts the phase of the wave, so the heights differ from frame to frame and
    // a new upload is really needed. The wave moves the sheet by at most 0.05, which keeps it
    // under the pixel tested at the end.
    for (glm::vec3& position : mesh.EditPositions()) position.y = 0.05f * std::sin(position.x * 6.0f + static_cast<float>(frame));
    // Normals follow from the positions, so they are rebuilt after the edit and before the shot.
    // Both changes together must still cost a single upload.
    mesh.RecalculateNormals();
    Shoot();
    const eng::RenderStats& stats = driver->GetRenderer().LastStats();
    EXPECT_EQ(stats.meshUploads, 1) << "frame " << frame;
    EXPECT_EQ(stats.meshReallocations, 0) << "frame " << frame;
  }
  // 0.5 below the eye at a depth of 3: about 35 pixels under the centre.
  EXPECT_GT(Pixel(kWidth / 2, kHeight / 2 + 35).r, 60) << "the sheet is drawn";
}

TEST_F(RendererTest, EveryShaderAlsoBuildsAsGlslEs300) {
  for (const eng::render::ShaderSource& source : eng::render::AllShaderSources()) {
    for (eng::render::EShaderDialect dialect : {eng::render::EShaderDialect::Desktop, eng::render::EShaderDialect::Es}) {
      std::string error;
      // Desktop is built next to Es, so a failure in one dialect alone points at the dialect and
      // not at the source.
      const GLuint program = eng::render::BuildProgram(source.name, source.vertex, source.fragment, error, dialect);
      EXPECT_NE(program, 0u) << source.name << ": " << error;
      if (program != 0) glDeleteProgram(program);
    }
  }
}

TEST_F(RendererTest, AShaderTheDriverRefusesIsOneErrorLineAndTheMagentaStandIn) {
  // Lines logged earlier, while the renderer started, would upset the exact error count below.
  log.Clear();
  eng::render::LitProgram lit;
  const char* vertex = "layout(location = 0) in vec3 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 1.0); }\n";
  // The vertex shader is valid and the fragment shader uses an undeclared name, so the refusal
  // comes from the fragment stage. The build still returns true, because a usable program is left
  // in place; the fallback flag tells the two outcomes apart.
  ASSERT_TRUE(eng::render::BuildLitProgram(lit, vertex, "out vec4 oColor;\nvoid main() { oColor = undefinedThing; }\n"));
  EXPECT_TRUE(lit.fallback);
  EXPECT_NE(lit.program, 0u);
  // This has to be an ASSERT, since taking the last line of an empty log would be undefined.
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  const std::string& line = log.Lines().back().message;
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the line.
  EXPECT_EQ(line.rfind("renderer: scene lit fragment shader: ", 0), 0u) << line;
  EXPECT_NE(line.find("undefinedThing"), std::string::npos) << line;
  EXPECT_NE(line.find("drawn in magenta instead"), std::string::npos) << line;
  glDeleteProgram(lit.program);
}

}  // namespace
