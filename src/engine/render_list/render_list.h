// The render list: what the main camera sees this frame, gathered headless so that tests can check
// the draw list without a GPU. A World system (no frame stage of its own: the window backend builds it
// at frame step 8 and draws it; tests call Build when they like). Mesh renderers, world sprites, lights
// and particle sources register with it while they live (renderers when created, removed when they
// die), so building a frame visits only what can be drawn.
// Build fills a RenderFrame:
//   opaque         opaque and cut-out sub-meshes inside the view, grouped by look (the material's
//                  texture, blending, sides, lighting, cutoff and highlight: all of it but the base
//                  colour), then mesh and sub-mesh (cut-outs after the plain opaque ones);
//   blended        alpha-blended and additive sub-meshes and every world sprite inside the view, back to
//                  front by the view depth of their bounds' centre (ties: the order they registered);
//   particles      one batch per visible source with particles, in the order the sources were added;
//   shadowCasters  sub-meshes that cast shadows into the light's shadow box (the visible area up to
//                  the light's shadow distance, and what lies towards the light from it), grouped by
//                  mesh and sub-mesh (cut-outs last, by material: their texture decides the outline).
// Each list comes with its runs and groups, for the renderer to draw as few calls as it can in list
// order (so blended items still draw back to front). A run is consecutive items of one mesh and
// sub-mesh that can be one instanced call; a group is consecutive runs that share everything but the
// mesh, which the renderer may draw as one call over their meshes merged. Opaque and blended items
// group by look, depth offset and shadow receiving (each instance brings its own matrices and base
// colour, so shelves of cloth in many colours share calls); casters all group together, but cut-outs
// by material.
// Culling is by the world bounds of each mesh (its local bounds through the object's matrix) against
// the camera's six frustum planes. The frame's vectors keep their capacity, so a steady scene builds
// without allocating. Colours leave here in linear light (the renderer shades in linear and writes
// sRGB). Without a main camera the frame has no camera and nothing to draw but its clear colour.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render_list/frustum.h"
#include "engine/render_list/particle_batch.h"
#include "engine/world_system.h"

namespace eng {

class Camera;
class DirectionalLight;
class Material;
class Mesh;
class MeshRenderer;
class SceneObject;
class SpriteRenderer;
class Sprite;

enum class EDrawKind : uint8_t { Mesh, Sprite };

struct DrawItem {
  EDrawKind kind = EDrawKind::Mesh;
  const Mesh* mesh = nullptr;          // for sprites: the render list's unit quad
  uint32_t subMesh = 0;
  const Material* material = nullptr;  // never null
  const SceneObject* object = nullptr;
  glm::mat4 model{1.0f};
  float depth = 0.0f;                  // view-space depth of the bounds' centre
  float depthOffset = 0.0f;            // the renderer's polygon offset (stacked sheets)
  bool receiveShadows = true;
  uint32_t order = 0;                  // registration order, for stable ties
};

// Items [first, first + count) of one list: one mesh and sub-mesh, one instanced call.
struct DrawRun {
  uint32_t first = 0;
  uint32_t count = 0;
};

// Runs [firstRun, firstRun + runCount) of one list that differ only in their meshes.
struct DrawGroup {
  uint32_t firstRun = 0;
  uint32_t runCount = 0;
};

struct ParticleBatch {
  const IParticleSource* source = nullptr;
  std::span<const ParticleDraw> particles;
  const Material* material = nullptr;  // nullptr: the default particle look
};

struct FrameLight {
  bool present = false;
  glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels, unit
  glm::vec3 color{0.0f};                   // linear, times the intensity
  glm::vec3 ambient{1.0f};                 // linear; without a light the scene shows its colours as authored
  bool shadows = false;
  bool softShadows = false;
  float shadowStrength = 0.0f;
  glm::mat4 shadowViewProjection{1.0f};    // world to the shadow map's clip space
  float shadowTexelWorld = 0.0f;           // one shadow-map texel in world units (for the depth bias)
};

struct RenderFrame {
  bool hasCamera = false;
  glm::vec2 screen{1.0f};
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::mat4 viewProjection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
  glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
  glm::vec4 clearColor{0.0f};  // sRGB, as authored
  FrameLight light;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> blended;
  std::vector<DrawItem> shadowCasters;
  std::vector<ParticleBatch> particles;
  std::vector<DrawRun> opaqueRuns;
  std::vector<DrawRun> blendedRuns;
  std::vector<DrawRun> casterRuns;
  std::vector<DrawGroup> opaqueGroups;
  std::vector<DrawGroup> blendedGroups;
  std::vector<DrawGroup> casterGroups;
  int culled = 0;  // sub-meshes and sprites left out by the frustum

  void Clear();
};

class RenderList final : public WorldSystem {
 public:
  // The shadow map's size in texels along each side; the shadow box snaps to whole texels of it.
  static constexpr int kShadowMapSize = 2048;

  explicit RenderList(World& rWorld);
  ~RenderList() override;

  // The World's render list, made on first use.
  static RenderList& Of(World& rWorld);

  // Fills rFrame for the main camera (Camera::Main) and the first active registered light.
  void Build(RenderFrame& rFrame);

  // --- registration (the components do this themselves) ---
  void Add(MeshRenderer& rRenderer);
  void Remove(MeshRenderer& rRenderer);
  void Add(SpriteRenderer& rSprite);
  void Remove(SpriteRenderer& rSprite);
  void Add(DirectionalLight& rLight);
  void Remove(DirectionalLight& rLight);
  void AddParticleSource(IParticleSource* rSource);
  void RemoveParticleSource(IParticleSource* rSource);

  int MeshRendererCount() const { return static_cast<int>(mMeshes.size()); }
  int ParticleSourceCount() const { return static_cast<int>(mParticleSources.size()); }
  // The unit quad world sprites are drawn with (xy plane, facing -z).
  const Mesh& SpriteQuad() const;

 private:
  struct Registered {
    void* component;
    uint32_t order;
  };
  // A mesh renderer that passed the activity checks, with its world matrix and box, kept while the
  // frame is built so the shadow pass needs no second walk up the parent chains.
  struct Candidate {
    MeshRenderer* renderer;
    const Mesh* mesh;
    glm::mat4 model;
    Bounds world;
    uint32_t order;
  };
  void GatherMeshes(RenderFrame& rFrame, const FrustumPlanes& rPlanes);
  void GatherSprites(RenderFrame& rFrame, const FrustumPlanes& rPlanes, const Camera& rCamera);
  void SetUpLight(RenderFrame& rFrame, const Camera& rCamera);

  std::vector<Registered> mMeshes;
  std::vector<Registered> mSprites;
  std::vector<DirectionalLight*> mLights;
  std::vector<IParticleSource*> mParticleSources;
  std::vector<Candidate> mCandidates;  // scratch of Build, kept for its capacity
  uint32_t mNextOrder = 0;
};

}  // namespace eng
