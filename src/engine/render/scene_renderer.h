// Draws a render list's frame (render_list.h) with OpenGL: the shadow map from the light's casters,
// then the screen cleared to the camera's colour, opaque sub-meshes (depth tested and written, back
// faces culled unless the material is double-sided, cut-outs discarding), blended sub-meshes and world
// sprites back to front (depth tested, not written), and the particle batches, each one instanced draw
// of camera-facing quads. Casters, opaque and blended items are drawn a group of the render list at a
// time, its state set once: a run of one mesh is an instanced call; consecutive runs of small meshes
// that have settled are one call over their meshes merged (merged_meshes.h); every item reads its
// matrices and colour from the frame's instance records (instance_texture.h). Counts its draw calls
// per pass. Internal to the renderer; needs the current context.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "engine/render/gpu_meshes.h"
#include "engine/render/instance_texture.h"
#include "engine/render/merged_meshes.h"
#include "engine/render/scene_programs.h"
#include "engine/render/texture_cache.h"

namespace eng {
struct DrawGroup;
struct DrawItem;
struct DrawRun;
struct RenderFrame;
}  // namespace eng

namespace eng::render {

// Draw calls of one frame's 3D scene, by pass.
struct SceneDrawCounts {
  int shadow = 0;
  int opaque = 0;
  int blended = 0;
  int particles = 0;
};

class SceneRenderer {
 public:
  // nullptr when not even the magenta stand-ins build (logged); the UI is still drawn then.
  static std::unique_ptr<SceneRenderer> Create(TextureCache& rTextures);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws rFrame into the bound framebuffer of rWidth x rHeight; returns the draw calls it made.
  SceneDrawCounts Draw(const RenderFrame& rFrame, int rWidth, int rHeight);
  GpuMeshes& Meshes() { return mMeshes; }
  int MergedBlocksMade() const { return mMerged->BlocksMade(); }
  void EndFrame() {
    mMeshes.EndFrame();
    mMerged->EndFrame();
  }

 private:
  explicit SceneRenderer(TextureCache& rTextures) : mTextures(rTextures) {}
  int DrawShadowMap(const RenderFrame& rFrame);
  int DrawLitGroups(const std::vector<DrawItem>& rItems, const std::vector<DrawRun>& rRuns, const std::vector<eng::DrawGroup>& rGroups,
                    int rRecordBase, bool rBlended);
  int DrawGroupRuns(const std::vector<DrawItem>& rItems, const std::vector<DrawRun>& rRuns, const eng::DrawGroup& rGroup,
                    int rRecordBase, const RecordUniforms& rRecords);
  int DrawParticles(const RenderFrame& rFrame);

  TextureCache& mTextures;
  ScenePrograms mPrograms;
  GpuMeshes mMeshes;
  std::unique_ptr<InstanceTexture> mInstances;
  std::unique_ptr<MergedMeshes> mMerged;
  GLuint mShadowFramebuffer = 0;
  GLuint mShadowTexture = 0;
  GLuint mParticleVao = 0;
  GLuint mParticleBuffer = 0;
  size_t mParticleBytes = 0;
  int mShadowFlags = 0;  // the frame's shadow bits of the lit program's flags
};

}  // namespace eng::render
