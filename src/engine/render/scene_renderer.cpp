/*
 * Draws a RenderFrame's 3D part: records into the instance texture, casters into the shadow map,
 * then opaque items, blended items and particles into the default framebuffer. Create builds the
 * GL objects, and Draw runs the passes in that order because each relies on what the earlier ones
 * left in textures, depth buffer and GL state. The shadow and lit passes share one path,
 * DrawGroupRuns, which turns a group's runs into instanced or merged calls. An item's index in its
 * list plus the list's record base finds its record, so lists and records must keep the same
 * order.
 */
#include "engine/render/scene_renderer.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/log.h"
#include "engine/render_list/color_space.h"
#include "engine/render_list/render_list.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"

namespace eng::render {
namespace {

// The attribute pointers set up in Create depend on this layout: four floats at 0, four at 16 and
// one at 32, 36 bytes in all.
static_assert(sizeof(ParticleDraw) == 36 && offsetof(ParticleDraw, colour) == 16 && offsetof(ParticleDraw, rotation) == 32,
              "the particle program reads ParticleDraw as it is laid out");

// Texture unit 0 holds the material's texture, 1 the shadow map, 2 the frame's instance records.
constexpr GLint kShadowUnit = 1;
// Code that binds to unit 1 or 2 sets the active unit back to 0 afterwards, because the material
// textures are bound without choosing a unit.
constexpr GLint kRecordUnit = 2;

glm::vec4 LinearColor(const glm::vec4& rAuthored) { return glm::vec4(SrgbToLinear(glm::vec3(rAuthored)), rAuthored.a); }

// With source 0.5 at alpha 0.4 over 0.3, Additive gives 0.2 + 0.3 = 0.5 and leaves the target's
// alpha alone; any other mode gives 0.2 + 0.3 * 0.6 = 0.38 and adds up coverage in alpha.
void SetBlend(EBlendMode rMode) {
  if (rMode == EBlendMode::Additive) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  } else {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

}  // namespace

// Needs a current GL context. Programs that cannot be built are fatal, and the destructor then
// cleans up the half-made renderer; a shadow map that cannot be made only costs the shadows.
std::unique_ptr<SceneRenderer> SceneRenderer::Create(TextureCache& rTextures) {
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer(rTextures));
  if (!BuildScenePrograms(renderer->mPrograms)) {
    Log::Error("renderer: the 3D scene cannot be drawn on this driver; only the UI is shown");
    return nullptr;
  }
  glGenTextures(1, &renderer->mShadowTexture);
  glBindTexture(GL_TEXTURE_2D, renderer->mShadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, RenderList::kShadowMapSize, RenderList::kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Hardware comparison with linear filtering: each lookup already blends four depth tests.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The soft-shadow taps of a fragment near the border reach past the map; clamping makes them
  // read the edge texel instead of the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A lookup returns the result of reference <= stored depth, not the depth: 0.40 against a stored
  // 0.55 is lit (1), 0.60 is in shadow (0).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &renderer->mShadowFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, renderer->mShadowFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, renderer->mShadowTexture, 0);
  // There is no colour attachment, so drawing and reading colour are switched off; otherwise the
  // framebuffer would not count as complete. Both settings belong to the framebuffer bound now.
  glDrawBuffers(0, nullptr);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("renderer: the shadow map cannot be made on this driver; scenes are drawn without shadows");
    glDeleteFramebuffers(1, &renderer->mShadowFramebuffer);
    // 0 is what Draw tests to skip the shadow pass. The texture stays, since Draw binds it either
    // way.
    renderer->mShadowFramebuffer = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  renderer->mInstances = std::make_unique<InstanceTexture>();
  renderer->mMerged = std::make_unique<MergedMeshes>();
  // Draws from a mesh's own vertex array read no slot; give the attribute a defined value anyway.
  glVertexAttribI4i(kSlotLocation, 0, 0, 0, 0);
  glGenVertexArrays(1, &renderer->mParticleVao);
  glGenBuffers(1, &renderer->mParticleBuffer);
  glBindVertexArray(renderer->mParticleVao);
  glBindBuffer(GL_ARRAY_BUFFER, renderer->mParticleBuffer);
  const auto stride = static_cast<GLsizei>(sizeof(ParticleDraw));
  glEnableVertexAttribArray(0);
  // Four floats from position on: the shader takes the first three as the centre and the fourth as
  // the size.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ParticleDraw, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ParticleDraw, colour)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ParticleDraw, rotation)));
  // Each attribute advances once per particle, not per vertex, so the four corners of a quad share
  // one ParticleDraw.
  for (GLuint attribute = 0; attribute < 3; ++attribute) glVertexAttribDivisor(attribute, 1);
  glBindVertexArray(0);
  return renderer;
}

// The GL context must still be current. Handles still at 0 are skipped, so this also serves a
// renderer that Create gave up on.
SceneRenderer::~SceneRenderer() {
  DeleteScenePrograms(mPrograms);
  if (mShadowFramebuffer != 0) glDeleteFramebuffers(1, &mShadowFramebuffer);
  if (mShadowTexture != 0) glDeleteTextures(1, &mShadowTexture);
  if (mParticleBuffer != 0) glDeleteBuffers(1, &mParticleBuffer);
  if (mParticleVao != 0) glDeleteVertexArrays(1, &mParticleVao);
}

SceneDrawCounts SceneRenderer::Draw(const RenderFrame& rFrame, int rWidth, int rHeight) {
  SceneDrawCounts draws;
  // Comes first because the shadow pass and the lit passes both read their matrices from these
  // records.
  mInstances->Fill(rFrame);
  const bool shadows = rFrame.light.shadows && mShadowFramebuffer != 0 && !mPrograms.lit.fallback;
  if (shadows) draws.shadow = DrawShadowMap(rFrame);
  // The shadow pass leaves its own framebuffer and viewport set, so both are set again here.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, rWidth, rHeight);
  glClearColor(rFrame.clearColor.r, rFrame.clearColor.g, rFrame.clearColor.b, rFrame.clearColor.a);
  // glClear obeys the depth mask; with the mask off the old depth would survive.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Without a camera the picture is just the clear colour, though casters may already have been
  // drawn and counted.
  if (!rFrame.hasCamera) return draws;

  // Our triangles face the side cross(b - a, c - a) points to; through a left-handed view that is a
  // clockwise turn on the screen.
  glFrontFace(GL_CW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  const LitProgram& lit = mPrograms.lit;
  glUseProgram(lit.program);
  glUniformMatrix4fv(lit.viewProjection, 1, GL_FALSE, glm::value_ptr(rFrame.viewProjection));
  glUniformMatrix4fv(lit.shadowMatrix, 1, GL_FALSE, glm::value_ptr(rFrame.light.shadowViewProjection));
  // One and a half shadow texels in world units: a texel 0.02 wide gives an offset of 0.03.
  glUniform1f(lit.normalOffset, rFrame.light.shadowTexelWorld * 1.5f);
  glUniform3fv(lit.lightDirection, 1, glm::value_ptr(rFrame.light.direction));
  glUniform3fv(lit.lightColor, 1, glm::value_ptr(rFrame.light.color));
  glUniform3fv(lit.ambient, 1, glm::value_ptr(rFrame.light.ambient));
  glUniform3fv(lit.cameraPosition, 1, glm::value_ptr(rFrame.cameraPosition));
  glUniform1f(lit.shadowStrength, rFrame.light.shadowStrength);
  const float texel = 1.0f / static_cast<float>(RenderList::kShadowMapSize);
  glUniform2f(lit.shadowTexel, texel, texel);
  glUniform1i(lit.texture, 0);
  // Set even when there are no shadows: GL refuses a draw in which a sampler2D and a
  // sampler2DShadow point to the same unit.
  glUniform1i(lit.shadowMap, kShadowUnit);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, mShadowTexture);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(lit.records.instances, kRecordUnit);
  glActiveTexture(GL_TEXTURE0 + kRecordUnit);
  glBindTexture(GL_TEXTURE_2D, mInstances->Texture());
  glActiveTexture(GL_TEXTURE0);
  // Soft shadows give 8 | 16 = 24, hard ones 8, none 0. DrawLitGroups starts from this value and
  // adds the bits of each group.
  const int shadowFlags = shadows ? kLitShadows | (rFrame.light.softShadows ? kLitSoftShadows : 0) : 0;
  glUniform1i(lit.flags, shadowFlags);  // kept per draw below with the material's own bits
  mShadowFlags = shadowFlags;

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  draws.opaque = DrawLitGroups(rFrame.opaque, rFrame.opaqueRuns, rFrame.opaqueGroups, 0, false);
  // Blended items are tested against the opaque depth but write none, so one transparent surface
  // does not cut away another drawn after it.
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  // The records of blended items start at BlendedBase, while the opaque ones start at 0.
  draws.blended = DrawLitGroups(rFrame.blended, rFrame.blendedRuns, rFrame.blendedGroups, mInstances->BlendedBase(), true);
  draws.particles = DrawParticles(rFrame);
  // Leaves depth test, culling and polygon offset off and plain alpha blending set for the UI that
  // is drawn next; the last particle batch may have left additive blending. GL_BLEND itself stays
  // on.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
  return draws;
}

int SceneRenderer::DrawShadowMap(const RenderFrame& rFrame) {
  glBindFramebuffer(GL_FRAMEBUFFER, mShadowFramebuffer);
  glViewport(0, 0, RenderList::kShadowMapSize, RenderList::kShadowMapSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Both faces cast: a cloth sheet is one layer. The receivers' normal offset keeps surfaces from
  // shadowing themselves; a slope-scaled offset here does the rest.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Moves the stored depth away from the light by 1.5 times the polygon's depth slope plus two of
  // the smallest depth steps.
  glPolygonOffset(1.5f, 2.0f);
  const DepthProgram& depth = mPrograms.depth;
  glUseProgram(depth.program);
  glUniformMatrix4fv(depth.viewProjection, 1, GL_FALSE, glm::value_ptr(rFrame.light.shadowViewProjection));
  glUniform1i(depth.texture, 0);
  // Sampler units are stored per program, so the lit program's setting does not cover this one.
  glUniform1i(depth.records.instances, kRecordUnit);
  glActiveTexture(GL_TEXTURE0 + kRecordUnit);
  glBindTexture(GL_TEXTURE_2D, mInstances->Texture());
  glActiveTexture(GL_TEXTURE0);
  int draws = 0;
  for (const eng::DrawGroup& group : rFrame.casterGroups) {
    // A group names runs and a run names items, so this is the group's first item; its material
    // stands for the whole group.
    const DrawItem& item = rFrame.shadowCasters[rFrame.casterRuns[group.firstRun].first];
    const bool cutout = item.material->blend == EBlendMode::Cutout;
    // Uniforms keep their value between calls, so this is set for every group; the cutout's other
    // inputs matter only when it is 1.
    glUniform1i(depth.cutout, cutout ? 1 : 0);
    if (cutout) {
      glUniform1f(depth.cutoff, item.material->cutoff);
      glUniform1f(depth.baseAlpha, item.material->baseColor.a);
      glBindTexture(GL_TEXTURE_2D, mTextures.Get(item.material->texture, ETextureKind::Scene));
    }
    draws += DrawGroupRuns(rFrame.shadowCasters, rFrame.casterRuns, group, mInstances->CasterBase(), depth.records);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  return draws;
}

int SceneRenderer::DrawLitGroups(const std::vector<DrawItem>& rItems, const std::vector<DrawRun>& rRuns,
                                 const std::vector<eng::DrawGroup>& rGroups, int rRecordBase, bool rBlended) {
  const LitProgram& lit = mPrograms.lit;
  int draws = 0;
  // Matches neither 0 nor 1, so the first group sets the culling state whatever was left before.
  int cull = -1;
  float offset = 0.0f;
  glDisable(GL_POLYGON_OFFSET_FILL);
  // A group shares everything set here (render_list.h): its first item speaks for all of them. Each
  // item brings its own matrices and base colour in its record.
  for (const eng::DrawGroup& group : rGroups) {
    const DrawItem& item = rItems[rRuns[group.firstRun].first];
    const Material& material = *item.material;
    if (rBlended) SetBlend(material.blend);
    const int wantCull = material.doubleSided ? 0 : 1;
    if (wantCull != cull) {
      cull = wantCull;
      if (cull != 0) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      } else {
        glDisable(GL_CULL_FACE);
      }
    }
    glUniform1f(lit.cutoff, material.cutoff);
    glUniform1f(lit.specular, material.specular);
    glBindTexture(GL_TEXTURE_2D, mTextures.Get(material.texture, ETextureKind::Scene));
    // A cutout that receives soft shadows ends at 24 | 2 | 4 = 30.
    int flags = mShadowFlags;
    if (material.unlit) flags |= kLitUnlit;
    if (material.blend == EBlendMode::Cutout) flags |= kLitCutout;
    if (item.receiveShadows) flags |= kLitReceiveShadows;
    glUniform1i(lit.flags, flags);
    // The offset is touched only when it changes, and 0 switches it off. A negative value draws
    // the item as if nearer to the camera.
    if (item.depthOffset != offset) {
      offset = item.depthOffset;
      if (offset != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(offset, offset);
      } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
    }
    draws += DrawGroupRuns(rItems, rRuns, group, rRecordBase, lit.records);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  return draws;
}

// Walks the group's runs and gathers neighbours that may be merged into a pending block. The block
// is drawn when a run cannot join it or the group ends. Returns the number of draw calls. The
// caller must have set the program, material and flags; what is set here is the geometry and where
// the records start.
int SceneRenderer::DrawGroupRuns(const std::vector<DrawItem>& rItems, const std::vector<DrawRun>& rRuns, const eng::DrawGroup& rGroup,
                                 int rRecordBase, const RecordUniforms& rRecords) {
  int draws = 0;
  // One run: one instanced call from the mesh's own copy.
  const auto drawRun = [&](const DrawRun& rRun) {
    const DrawItem& item = rItems[rRun.first];
    mMeshes.Bind(*item.mesh);
    // gl_InstanceID starts at 0 in every call, so the base has to include the run's first item:
    // base 40 and first 5 give records 45, 46 and 47 for three instances.
    glUniform1i(rRecords.instanceBase, rRecordBase + static_cast<int>(rRun.first));
    glUniform1i(rRecords.slotFromVertex, 0);
    const SubMesh& sub = item.mesh->SubMeshes()[item.subMesh];
    // GL wants the start of the indices in bytes: firstIndex 300 is byte 1200.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(sub.firstIndex) * sizeof(uint32_t)),
                            static_cast<GLsizei>(rRun.count));
    ++draws;
  };
  // Consecutive runs that may be merged, [first, end): one call over their merged meshes.
  const auto drawBlock = [&](uint32_t rFirst, uint32_t rEnd) {
    // Empty when a run that cannot be merged opens the group or follows another such run.
    if (rEnd == rFirst) return;
    // A lone run gains nothing from merging and is drawn from its own mesh.
    if (rEnd - rFirst == 1) {
      drawRun(rRuns[rFirst]);
      return;
    }
    const MergedBlock& block = mMerged->Bind(rItems, std::span<const DrawRun>(rRuns.data() + rFirst, rEnd - rFirst));
    glUniform1i(rRecords.instanceBase, rRecordBase + static_cast<int>(rRuns[rFirst].first));
    // The merged call has one instance, so gl_InstanceID would be 0 throughout; the slot in each
    // vertex selects the record instead.
    glUniform1i(rRecords.slotFromVertex, 1);
    glDrawElements(GL_TRIANGLES, block.indexCount, GL_UNSIGNED_INT, nullptr);
    ++draws;
  };
  // In list order, so blended groups still draw back to front.
  uint32_t blockStart = rGroup.firstRun;
  // Vertices of the pending block, the runs from blockStart up to but not including index.
  size_t blockVertices = 0;
  const uint32_t end = rGroup.firstRun + rGroup.runCount;
  for (uint32_t index = rGroup.firstRun; index < end; ++index) {
    const DrawRun& run = rRuns[index];
    const Mesh& mesh = *rItems[run.first].mesh;
    // Every item of the run would get its own copy of the vertices: 24 vertices and 10 items count
    // as 240. The cast comes first so that the product is computed as size_t.
    const size_t vertices = static_cast<size_t>(mesh.VertexCount()) * run.count;
    if (!mMerged->Mergeable(mesh, run.count)) {
      // The pending block lies earlier in the list, so it has to be drawn before this run.
      drawBlock(blockStart, index);
      drawRun(run);
      blockStart = index + 1;
      blockVertices = 0;
      continue;
    }
    // With a limit of 1000, runs of 400, 500 and 300 vertices would give one block of 900 and
    // start a new one with the third.
    if (blockVertices + vertices > MergedMeshes::kMaxBlockVertices) {
      drawBlock(blockStart, index);
      blockStart = index;
      blockVertices = 0;
    }
    blockVertices += vertices;
  }
  // Draws what is still pending; nothing when the last run was drawn by itself, as blockStart then
  // equals end.
  drawBlock(blockStart, end);
  return draws;
}

// Relies on Draw having set blending on, depth writes off and the depth test on.
int SceneRenderer::DrawParticles(const RenderFrame& rFrame) {
  if (rFrame.particles.empty()) return 0;
  const ParticleProgram& program = mPrograms.particles;
  glUseProgram(program.program);
  glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, glm::value_ptr(rFrame.viewProjection));
  glUniform3fv(program.right, 1, glm::value_ptr(rFrame.cameraRight));
  glUniform3fv(program.up, 1, glm::value_ptr(rFrame.cameraUp));
  glUniform1i(program.texture, 0);
  // The quads are turned to the camera by uRight and uUp, so their winding does not matter.
  glDisable(GL_CULL_FACE);
  glBindVertexArray(mParticleVao);
  // The vertex array does not remember this binding, and the uploads below go to whatever is bound
  // here.
  glBindBuffer(GL_ARRAY_BUFFER, mParticleBuffer);
  int draws = 0;
  for (const ParticleBatch& batch : rFrame.particles) {
    // A batch may have no material: it is then alpha blended, white and drawn with the soft disc,
    // which also stands in when a material has no texture.
    const Material* material = batch.material;
    SetBlend(material != nullptr ? material->blend : EBlendMode::AlphaBlend);
    glUniform4fv(program.baseColor, 1, glm::value_ptr(material != nullptr ? LinearColor(material->baseColor) : glm::vec4(1.0f)));
    glBindTexture(GL_TEXTURE_2D, material != nullptr && material->texture != nullptr ? mTextures.Get(material->texture, ETextureKind::Scene)
                                                                                   : mTextures.SoftDisc());
    const size_t bytes = batch.particles.size_bytes();
    // Grows to the largest system seen, then each system refills it in place.
    if (bytes > mParticleBytes) {
      mParticleBytes = bytes;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), batch.particles.data(), GL_STREAM_DRAW);
    } else {
      // Asks for new storage of the full size first, so the upload need not wait for a draw still
      // reading the old contents. After a batch of 100 particles (3600 bytes), one of 20 fills
      // just the first 720.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mParticleBytes), nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.particles.data());
    }
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.particles.size()));
    ++draws;
  }
  glBindVertexArray(0);
  return draws;
}

}  // namespace eng::render
