// Draws a render list's frame (render_list.h) with OpenGL: the shadow map from the light's casters,
// then the screen cleared to the camera's colour, opaque sub-meshes (depth tested and written, back
// faces culled unless the material is double-sided, cut-outs discarding), blended sub-meshes and world
// sprites back to front (depth tested, not written), and the particle batches, each one instanced draw
// of camera-facing quads. Counts its draw calls. Internal to the renderer; needs the current context.
#pragma once

#include <epoxy/gl.h>

#include <memory>

#include "engine/render/gpu_meshes.h"
#include "engine/render/scene_programs.h"
#include "engine/render/texture_cache.h"

namespace eng {
struct DrawItem;
struct RenderFrame;
}  // namespace eng

namespace eng::render {

class SceneRenderer {
 public:
  // nullptr when not even the magenta stand-ins build (logged); the UI is still drawn then.
  static std::unique_ptr<SceneRenderer> Create(TextureCache& rTextures);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws rFrame into the bound framebuffer of rWidth x rHeight; returns the draw calls it made.
  int Draw(const RenderFrame& rFrame, int rWidth, int rHeight);
  GpuMeshes& Meshes() { return mMeshes; }
  void EndFrame() { mMeshes.EndFrame(); }

 private:
  explicit SceneRenderer(TextureCache& rTextures) : mTextures(rTextures) {}
  int DrawShadowMap(const RenderFrame& rFrame);
  int DrawItems(const RenderFrame& rFrame, const DrawItem* rItems, size_t rCount, bool rBlended);
  int DrawParticles(const RenderFrame& rFrame);

  TextureCache& mTextures;
  ScenePrograms mPrograms;
  GpuMeshes mMeshes;
  GLuint mShadowFramebuffer = 0;
  GLuint mShadowTexture = 0;
  GLuint mParticleVao = 0;
  GLuint mParticleBuffer = 0;
  size_t mParticleBytes = 0;
  int mShadowFlags = 0;  // the frame's shadow bits of the lit program's flags
};

}  // namespace eng::render
