// Building a frame: cull, group, sort; then fit the shadow box and pick its casters.
#include "engine/render_list/render_list.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/camera.h"
#include "engine/render_list/color_space.h"
#include "engine/render_list/frustum.h"
#include "engine/scene3d/light.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene3d/mesh_renderer.h"
#include "engine/scene3d/mesh_shapes.h"
#include "engine/scene3d/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {
namespace {

bool Drawable(const Component& rComponent) {
  const SceneObject& owner = rComponent.Owner();
  return !rComponent.IsDead() && owner.ActiveInHierarchy() && !owner.IsDestroying();
}

template <class T>
void RemoveEntry(std::vector<T>& rList, const void* rComponent) {
  auto it = std::find_if(rList.begin(), rList.end(), [rComponent](const T& rEntry) {
    if constexpr (std::is_pointer_v<T>) {
      return static_cast<const void*>(rEntry) == rComponent;
    } else {
      return rEntry.component == rComponent;
    }
  });
  // Order matters (ties in sorting keep it), so erase rather than swap.
  if (it != rList.end()) rList.erase(it);
}

// Orders materials by what the renderer sets once per call: everything but the base colour, which
// each instance brings along. 0 when two materials look alike in that sense.
int CompareLook(const Material& rA, const Material& rB) {
  if (&rA == &rB) return 0;
  const auto three = [](const auto& rX, const auto& rY) { return rX < rY ? -1 : (rY < rX ? 1 : 0); };
  // Numbers by their bits: a total order even for a value that is not a number. (memcpy: the browser
  // build's standard library has no std::bit_cast yet.)
  const auto bits = [](float rValue) {
    uint32_t out = 0;
    std::memcpy(&out, &rValue, sizeof out);
    return out;
  };
  if (const int texture = three(rA.texture.get(), rB.texture.get()); texture != 0) return texture;
  if (rA.blend != rB.blend) return rA.blend < rB.blend ? -1 : 1;
  if (rA.doubleSided != rB.doubleSided) return rA.doubleSided ? 1 : -1;
  if (rA.unlit != rB.unlit) return rA.unlit ? 1 : -1;
  if (const int cutoff = three(bits(rA.cutoff), bits(rB.cutoff)); cutoff != 0) return cutoff;
  return three(bits(rA.specular), bits(rB.specular));
}

bool SameMesh(const DrawItem& rA, const DrawItem& rB) { return rA.mesh == rB.mesh && rA.subMesh == rB.subMesh; }

// What the lit program sets once per call: everything but the matrices and the base colour.
bool SameLitGroup(const DrawItem& rA, const DrawItem& rB) {
  return CompareLook(*rA.material, *rB.material) == 0 && rA.depthOffset == rB.depthOffset && rA.receiveShadows == rB.receiveShadows;
}

bool IsCutout(const DrawItem& rItem) { return rItem.material->blend == EBlendMode::Cutout; }

// The depth program reads a caster's material only to cut it out.
bool SameCasterGroup(const DrawItem& rA, const DrawItem& rB) {
  return IsCutout(rA) == IsCutout(rB) && (!IsCutout(rA) || rA.material == rB.material);
}

// Runs of one mesh inside groups of one state: a run never spans two groups.
template <class TSameGroup>
void Split(const std::vector<DrawItem>& rItems, std::vector<DrawRun>& rRuns, std::vector<DrawGroup>& rGroups, TSameGroup rSameGroup) {
  rRuns.clear();
  rGroups.clear();
  for (size_t i = 0; i < rItems.size(); ++i) {
    const bool newGroup = rGroups.empty() || !rSameGroup(rItems[rRuns.back().first], rItems[i]);
    if (newGroup) rGroups.push_back({static_cast<uint32_t>(rRuns.size()), 0});
    if (newGroup || !SameMesh(rItems[rRuns.back().first], rItems[i])) {
      rRuns.push_back({static_cast<uint32_t>(i), 0});
      ++rGroups.back().runCount;
    }
    ++rRuns.back().count;
  }
}

const Mesh& UnitQuad() {
  static const std::shared_ptr<const Mesh> sQuad = MakeSharedMesh(MeshShape{EMeshShape::Quad, glm::vec3(1.0f)});
  return *sQuad;
}


}  // namespace

void RenderFrame::Clear() {
  hasCamera = false;
  light = FrameLight{};
  opaque.clear();
  blended.clear();
  shadowCasters.clear();
  particles.clear();
  opaqueRuns.clear();
  blendedRuns.clear();
  casterRuns.clear();
  opaqueGroups.clear();
  blendedGroups.clear();
  casterGroups.clear();
  culled = 0;
}

RenderList::RenderList(World& rWorld) : WorldSystem(rWorld) {}
RenderList::~RenderList() = default;

RenderList& RenderList::Of(World& rWorld) { return rWorld.Systems().Ensure<RenderList>(); }

const Mesh& RenderList::SpriteQuad() const { return UnitQuad(); }

void RenderList::Add(MeshRenderer& rRenderer) { mMeshes.push_back({&rRenderer, mNextOrder++}); }
void RenderList::Remove(MeshRenderer& rRenderer) { RemoveEntry(mMeshes, &rRenderer); }
void RenderList::Add(SpriteRenderer& rSprite) { mSprites.push_back({&rSprite, mNextOrder++}); }
void RenderList::Remove(SpriteRenderer& rSprite) { RemoveEntry(mSprites, &rSprite); }
void RenderList::Add(DirectionalLight& rLight) { mLights.push_back(&rLight); }
void RenderList::Remove(DirectionalLight& rLight) { RemoveEntry(mLights, &rLight); }
void RenderList::AddParticleSource(IParticleSource* rSource) {
  if (rSource != nullptr && std::find(mParticleSources.begin(), mParticleSources.end(), rSource) == mParticleSources.end()) {
    mParticleSources.push_back(rSource);
  }
}
void RenderList::RemoveParticleSource(IParticleSource* rSource) { RemoveEntry(mParticleSources, rSource); }

void RenderList::Build(RenderFrame& rFrame) {
  rFrame.Clear();
  rFrame.screen = GetWorld().ScreenSize();
  Camera* camera = Camera::Main(GetWorld());
  rFrame.clearColor = camera != nullptr ? camera->clearColor : Camera{}.clearColor;
  if (camera == nullptr) return;
  rFrame.hasCamera = true;
  rFrame.view = camera->ViewMatrix();
  rFrame.projection = camera->ProjectionMatrix();
  rFrame.viewProjection = rFrame.projection * rFrame.view;
  const Transform& eye = camera->GetTransform();
  rFrame.cameraPosition = eye.Position();
  rFrame.cameraRight = eye.Right();
  rFrame.cameraUp = eye.Up();
  const FrustumPlanes planes = PlanesOf(rFrame.viewProjection);
  GatherMeshes(rFrame, planes);
  GatherSprites(rFrame, planes, *camera);
  for (IParticleSource* source : mParticleSources) {
    if (!source->ParticlesVisible()) continue;
    const std::span<const ParticleDraw> particles = source->Particles();
    if (!particles.empty()) rFrame.particles.push_back({source, particles, source->ParticleMaterial()});
  }
  SetUpLight(rFrame, *camera);

  // Opaque: plain before cut-out (cheaper fragments first), then by look (the material but for its
  // colour), offset and shadow receiving, then mesh and sub-mesh, so that what can be one call lies
  // together and the renderer switches state as seldom as it can.
  std::sort(rFrame.opaque.begin(), rFrame.opaque.end(), [](const DrawItem& rA, const DrawItem& rB) {
    const bool cutA = IsCutout(rA);
    const bool cutB = IsCutout(rB);
    if (cutA != cutB) return cutB;
    if (const int look = CompareLook(*rA.material, *rB.material); look != 0) return look < 0;
    if (rA.depthOffset != rB.depthOffset) return rA.depthOffset < rB.depthOffset;
    if (rA.receiveShadows != rB.receiveShadows) return rB.receiveShadows;
    if (rA.mesh != rB.mesh) return std::less<>()(rA.mesh, rB.mesh);
    if (rA.subMesh != rB.subMesh) return rA.subMesh < rB.subMesh;
    return rA.order < rB.order;
  });
  std::sort(rFrame.blended.begin(), rFrame.blended.end(), [](const DrawItem& rA, const DrawItem& rB) {
    if (rA.depth != rB.depth) return rA.depth > rB.depth;
    if (rA.order != rB.order) return rA.order < rB.order;
    return rA.subMesh < rB.subMesh;
  });
  // Depth alone is written into the shadow map: the order of casters cannot change it, so they group
  // by what the depth program needs.
  std::sort(rFrame.shadowCasters.begin(), rFrame.shadowCasters.end(), [](const DrawItem& rA, const DrawItem& rB) {
    const bool cutA = IsCutout(rA);
    const bool cutB = IsCutout(rB);
    if (cutA != cutB) return cutB;
    if (cutA && rA.material != rB.material) return std::less<>()(rA.material, rB.material);
    if (rA.mesh != rB.mesh) return std::less<>()(rA.mesh, rB.mesh);
    if (rA.subMesh != rB.subMesh) return rA.subMesh < rB.subMesh;
    return rA.order < rB.order;
  });
  Split(rFrame.opaque, rFrame.opaqueRuns, rFrame.opaqueGroups, SameLitGroup);
  Split(rFrame.blended, rFrame.blendedRuns, rFrame.blendedGroups, SameLitGroup);
  Split(rFrame.shadowCasters, rFrame.casterRuns, rFrame.casterGroups, SameCasterGroup);
}

void RenderList::GatherMeshes(RenderFrame& rFrame, const FrustumPlanes& rPlanes) {
  std::vector<Candidate>& candidates = mCandidates;
  candidates.clear();
  for (const Registered& entry : mMeshes) {
    auto* renderer = static_cast<MeshRenderer*>(entry.component);
    if (!renderer->enabled || !Drawable(*renderer)) continue;
    const MeshHolder* holder = renderer->Holder();
    const Mesh* mesh = holder != nullptr ? holder->DrawnMesh() : nullptr;
    if (mesh == nullptr || mesh->Problem() || mesh->SubMeshes().empty()) continue;
    const glm::mat4 model = renderer->GetTransform().LocalToWorld();
    candidates.push_back({renderer, mesh, model, WorldBounds(mesh->GetBounds(), model), entry.order});
  }
  for (const Candidate& candidate : candidates) {
    const auto subMeshes = static_cast<uint32_t>(candidate.mesh->SubMeshes().size());
    if (!Intersects(rPlanes, candidate.world)) {
      rFrame.culled += static_cast<int>(subMeshes);
      continue;
    }
    const float depth = (rFrame.view * glm::vec4(candidate.world.Center(), 1.0f)).z;
    for (uint32_t sub = 0; sub < subMeshes; ++sub) {
      if (candidate.mesh->SubMeshes()[sub].indexCount == 0) continue;
      DrawItem item;
      item.kind = EDrawKind::Mesh;
      item.mesh = candidate.mesh;
      item.subMesh = sub;
      item.material = candidate.renderer->MaterialFor(static_cast<int>(sub));
      item.object = &candidate.renderer->Owner();
      item.model = candidate.model;
      item.depth = depth;
      item.depthOffset = candidate.renderer->depthOffset;
      item.receiveShadows = candidate.renderer->receiveShadows;
      item.order = candidate.order;
      (item.material->IsBlended() ? rFrame.blended : rFrame.opaque).push_back(item);
    }
  }
}

void RenderList::GatherSprites(RenderFrame& rFrame, const FrustumPlanes& rPlanes, const Camera& rCamera) {
  const Mesh& quad = UnitQuad();
  const glm::mat4 cameraRotation = glm::mat4_cast(rCamera.GetTransform().Rotation());
  for (const Registered& entry : mSprites) {
    auto* sprite = static_cast<SpriteRenderer*>(entry.component);
    if (!sprite->enabled || !Drawable(*sprite)) continue;
    const glm::vec2 size = sprite->WorldSize();
    if (size.x <= 0.0f || size.y <= 0.0f) continue;
    const Transform& transform = sprite->GetTransform();
    glm::mat4 model;
    if (sprite->faceCamera) {
      // Parallel to the screen: the camera's rotation at the sprite's place and scale.
      model = glm::translate(glm::mat4(1.0f), transform.Position()) * cameraRotation * glm::scale(glm::mat4(1.0f), transform.LossyScale());
    } else {
      model = transform.LocalToWorld();
    }
    model = model * glm::scale(glm::mat4(1.0f), glm::vec3(size, 1.0f));
    const Bounds world = WorldBounds(quad.GetBounds(), model);
    if (!Intersects(rPlanes, world)) {
      ++rFrame.culled;
      continue;
    }
    DrawItem item;
    item.kind = EDrawKind::Sprite;
    item.mesh = &quad;
    item.material = &sprite->DrawMaterial();
    item.object = &sprite->Owner();
    item.model = model;
    item.depth = (rFrame.view * glm::vec4(world.Center(), 1.0f)).z;
    item.receiveShadows = false;
    item.order = entry.order;
    rFrame.blended.push_back(item);
  }
}

void RenderList::SetUpLight(RenderFrame& rFrame, const Camera& rCamera) {
  const DirectionalLight* light = nullptr;
  for (const DirectionalLight* candidate : mLights) {
    if (candidate->enabled && Drawable(*candidate)) {
      light = candidate;
      break;
    }
  }
  FrameLight& out = rFrame.light;
  if (light == nullptr) return;  // the defaults: ambient white, no light, no shadows
  out.present = true;
  const glm::vec3 forward = light->GetTransform().Forward();
  out.direction = glm::length(forward) > 0.0f ? glm::normalize(forward) : glm::vec3(0.0f, -1.0f, 0.0f);
  out.color = SrgbToLinear(glm::vec3(light->color)) * std::max(light->intensity, 0.0f);
  out.ambient = SrgbToLinear(glm::vec3(light->ambient));
  out.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
  out.shadows = light->shadows && out.shadowStrength > 0.0f && light->shadowDistance > 0.0f;
  out.softShadows = light->softShadows;
  if (!out.shadows) return;

  // The visible slice of the view up to the shadow distance, as a sphere: its size does not change
  // as the camera turns, so shadow edges do not crawl.
  const float farDistance = std::min(rCamera.farClip, std::max(light->shadowDistance, rCamera.nearClip * 2.0f));
  const glm::mat4 sliceProjection =
      rCamera.orthographic ? glm::orthoLH_NO(-rCamera.size * rCamera.Aspect(), rCamera.size * rCamera.Aspect(), -rCamera.size, rCamera.size, rCamera.nearClip, farDistance)
                           : glm::perspectiveLH_NO(glm::radians(rCamera.fov), rCamera.Aspect(), rCamera.nearClip, farDistance);
  const glm::mat4 sliceToWorld = glm::inverse(sliceProjection * rFrame.view);
  glm::vec3 corners[8];
  glm::vec3 centre(0.0f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 ndc((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : -1.0f, 1.0f);
    const glm::vec4 world = sliceToWorld * ndc;
    corners[i] = glm::vec3(world) / world.w;
    centre += corners[i] / 8.0f;
  }
  float radius = 0.0f;
  for (const glm::vec3& corner : corners) radius = std::max(radius, glm::length(corner - centre));
  radius = std::max(radius, 1e-3f);

  const glm::vec3 up = std::abs(out.direction.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), out.direction, up);
  // Whole texels: move the box's centre in texel steps of the light's view, so edges stay put as the
  // camera moves.
  const float texel = 2.0f * radius / static_cast<float>(kShadowMapSize);
  glm::vec3 lightCentre = glm::vec3(lightView * glm::vec4(centre, 1.0f));
  lightCentre.x = std::floor(lightCentre.x / texel) * texel;
  lightCentre.y = std::floor(lightCentre.y / texel) * texel;
  float nearZ = lightCentre.z - radius;
  const float farZ = lightCentre.z + radius;

  // Casters: every shadow-casting opaque sub-mesh over the box (seen from the light), however far
  // towards the light it lies; the box's near side moves back to hold them.
  for (const Candidate& candidate : mCandidates) {
    if (!candidate.renderer->castShadows) continue;
    const Bounds inLight = WorldBounds(candidate.world, lightView);
    if (inLight.max.x < lightCentre.x - radius || inLight.min.x > lightCentre.x + radius || inLight.max.y < lightCentre.y - radius ||
        inLight.min.y > lightCentre.y + radius || inLight.min.z > farZ) {
      continue;
    }
    bool added = false;
    const auto subMeshes = static_cast<uint32_t>(candidate.mesh->SubMeshes().size());
    for (uint32_t sub = 0; sub < subMeshes; ++sub) {
      const Material* material = candidate.renderer->MaterialFor(static_cast<int>(sub));
      if (material->IsBlended() || candidate.mesh->SubMeshes()[sub].indexCount == 0) continue;
      DrawItem item;
      item.mesh = candidate.mesh;
      item.subMesh = sub;
      item.material = material;
      item.object = &candidate.renderer->Owner();
      item.model = candidate.model;
      item.order = candidate.order;
      rFrame.shadowCasters.push_back(item);
      added = true;
    }
    if (added) nearZ = std::min(nearZ, inLight.min.z - texel);
  }
  const glm::mat4 lightProjection = glm::orthoLH_NO(lightCentre.x - radius, lightCentre.x + radius, lightCentre.y - radius,
                                                    lightCentre.y + radius, nearZ, farZ);
  out.shadowViewProjection = lightProjection * lightView;
  out.shadowTexelWorld = texel;
}

}  // namespace eng
