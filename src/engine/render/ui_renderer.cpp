/*
 * Turns a world's active canvases into batched triangles and draws them with one shader program. A
 * frame runs Gather, then GatherOverlay if wanted, then Submit: Gather resets the batcher and
 * records the screen size that the other two read. Widgets build their triangles in one scratch
 * mesh, which is moved to screen pixels and handed to the batcher before the next widget reuses
 * it; circle masks alone keep their local vertices and bring a matrix. A stack of clip rectangles
 * follows the recursion, and its top is stamped on each widget's draw state.
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_circle_mask.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_text.h"
#include "engine/world.h"

namespace eng::render {
namespace {

// Grows a buffer to hold rBytes (with room for half as much again), else orphans its storage, then
// refills it: one upload a frame, and no new size while the UI stays the size it is.
void Stream(GLenum rTarget, size_t& rCapacity, const void* rData, size_t rBytes) {
  // From a capacity of 0, 1000 bytes reserve 1500; a later 1200 keeps 1500, and 1600 raises it to
  // 2400. Passing null gives the buffer fresh storage, so the upload need not wait for draws still
  // reading the old contents.
  if (rBytes > rCapacity) rCapacity = rBytes + rBytes / 2;
  glBufferData(rTarget, static_cast<GLsizeiptr>(rCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(rTarget, 0, static_cast<GLsizeiptr>(rBytes), rData);
}

// A quad of glyph rQuad at pen rPen, its corners taken through rAt (pixels to the target space).
template <class TAt>
void AddGlyph(UiMesh& rMesh, const GlyphQuad& rQuad, glm::vec2 rPen, const glm::vec4& rColor, TAt rAt) {
  // Taken before the pushes, so the indices point at this quad's own corners: in a mesh that
  // already has 8 vertices the two triangles are 8, 9, 10 and 8, 10, 11.
  const auto first = static_cast<uint32_t>(rMesh.vertices.size());
  rMesh.vertices.push_back({rAt(rPen + rQuad.min), rQuad.uvMin, rColor});
  rMesh.vertices.push_back({rAt(rPen + glm::vec2(rQuad.max.x, rQuad.min.y)), {rQuad.uvMax.x, rQuad.uvMin.y}, rColor});
  rMesh.vertices.push_back({rAt(rPen + rQuad.max), rQuad.uvMax, rColor});
  rMesh.vertices.push_back({rAt(rPen + glm::vec2(rQuad.min.x, rQuad.max.y)), {rQuad.uvMin.x, rQuad.uvMax.y}, rColor});
  for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) rMesh.indices.push_back(first + corner);
}

}  // namespace

std::unique_ptr<UiRenderer> UiRenderer::Create(TextureCache& rTextures, std::unique_ptr<UiFont> rFont, std::string& rError) {
  std::unique_ptr<UiRenderer> ui(new UiRenderer(rTextures, std::move(rFont)));
  // On failure the half-made renderer is destroyed here; its buffer names are still 0, which the
  // destructor skips.
  if (!BuildUiProgram(ui->mProgram, rError)) return nullptr;
  glGenVertexArrays(1, &ui->mVao);
  glBindVertexArray(ui->mVao);
  glGenBuffers(1, &ui->mVertexBuffer);
  glGenBuffers(1, &ui->mIndexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, ui->mVertexBuffer);
  // The vertex array remembers this binding, so it must be made while mVao is bound; Submit then
  // gets the index buffer back just by binding mVao. The GL_ARRAY_BUFFER binding is not remembered
  // that way, only the buffer each attribute pointer was set from.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui->mIndexBuffer);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);
  return ui;
}

UiRenderer::~UiRenderer() {
  // The font's atlases are GL textures, so they go here with the other GL objects, while the
  // context must still be current.
  mFont.reset();
  if (mIndexBuffer != 0) glDeleteBuffers(1, &mIndexBuffer);
  if (mVertexBuffer != 0) glDeleteBuffers(1, &mVertexBuffer);
  if (mVao != 0) glDeleteVertexArrays(1, &mVao);
  if (mProgram.program != 0) glDeleteProgram(mProgram.program);
}

void UiRenderer::Gather(World& rWorld, int rWidth, int rHeight) {
  mScreen = {static_cast<float>(rWidth), static_cast<float>(rHeight)};
  mBatcher.Begin();
  // The pointer system's list is top-most first: walk it from the back.
  if (const UiPointerSystem* pointers = UiPointerSystem::Of(rWorld)) {
    const auto canvases = pointers->Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
      UiCanvas* canvas = *it;
      if (!canvas->Owner().ActiveInHierarchy()) continue;
      canvas->Refresh();
      mClips.clear();
      GatherNode(canvas->Owner(), true);
    }
  }
  mClips.clear();
}

UiDrawState UiRenderer::State(GLuint rTexture, EDrawMode rMode) {
  // The innermost clip is enough, because PushClip has already cut it down to the ones around it.
  // -1 means unclipped.
  return UiDrawState{rTexture, rMode, mClips.empty() ? -1 : mBatcher.AddClip(mClips.back())};
}

void UiRenderer::ToScreen(const glm::mat4& rModel) {
  // Overwrites the positions in place, so it may run only once for each filled mesh.
  for (UiVertex& vertex : mMesh.vertices) vertex.position = glm::vec2(rModel * glm::vec4(vertex.position, 0.0f, 1.0f));
}

// Sibling order, depth first: what comes later is drawn on top. A nested canvas draws on its own turn.
void UiRenderer::GatherNode(const SceneObject& rNode, bool rIsCanvasRoot) {
  // Returning here leaves out the whole subtree, not just this node.
  if (!rNode.ActiveInHierarchy()) return;
  // The flag lets the canvas that Gather started from through; without it the root would reject
  // itself.
  if (!rIsCanvasRoot && rNode.GetComponent<UiCanvas>() != nullptr) return;
  bool clipsChildren = false;
  for (const auto& component : rNode.Components()) {
    if (component->IsDead()) continue;
    if (const auto* image = dynamic_cast<const UiImage*>(component.get())) {
      GatherImage(*image);
    } else if (const auto* text = dynamic_cast<const UiText*>(component.get())) {
      GatherText(*text);
    } else if (dynamic_cast<const UiScrollView*>(component.get()) != nullptr) {
      clipsChildren = true;
    }
  }
  // A scroll view shows its content only inside its own rect, as the hit test only hits it there.
  if (clipsChildren) PushClip(rNode);
  for (const auto& child : rNode.Children()) GatherNode(*child, false);
  // PushClip pushes exactly one entry even when the node has no rect, so this pop always matches
  // it.
  if (clipsChildren) mClips.pop_back();
}

void UiRenderer::GatherImage(const UiImage& rImage) {
  rImage.BuildMesh(mMesh);
  if (mMesh.indices.empty()) return;
  const glm::mat4 model = rImage.Owner().GetTransform().LocalToWorld();
  const UiMaterial& material = rImage.Material();
  // This branch must leave before ToScreen: Submit applies the model matrix to these vertices, and
  // they would otherwise be transformed twice.
  if (material.Shader() == kCircleMaskShader) {
    // Shaded in the rect's own space: its vertices stay there and the call brings the matrix.
    const glm::vec4 center = material.GetVector("_Center").value_or(glm::vec4(0.0f));
    const UiRect* rect = UiRect::Of(rImage.Owner());
    const float radius = CircleMaskRadius(material, rect != nullptr ? rect->LocalBox() : UiBox{});
    mBatcher.AddOwn(State(mTextures.White(), EDrawMode::CircleMask), mMesh, model, glm::vec2(center), radius);
    return;
  }
  ToScreen(model);
  mBatcher.Add(State(mTextures.Get(rImage.GetSprite(), ETextureKind::Ui), EDrawMode::Sprite), mMesh);
}

void UiRenderer::GatherText(const UiText& rText) {
  if (!mFont || rText.Text().empty()) return;
  const UiRect* rect = UiRect::Of(rText.Owner());
  if (rect == nullptr) return;
  const glm::mat4 model = rText.Owner().GetTransform().LocalToWorld();
  // Glyphs are rasterised at the size they cover on the screen, so text stays sharp at any scale.
  const float pixelsPerUnit = glm::length(glm::vec3(model[0]));
  // Written as a negated test so that NaN is rejected too; toLocal divides by this value.
  if (!(pixelsPerUnit > 1e-4f)) return;
  const UiBox box = rect->LocalBox();
  const glm::vec2 boxPixels = box.size * pixelsPerUnit;
  // With 2 pixels to a unit, a font size of 20 is laid out at an em of 40 and the wrap width
  // doubles as well; toLocal divides the scale out again before ToScreen applies the matrix.
  if (!mFont->Layout(rText.Text(), static_cast<float>(rText.FontSize()) * pixelsPerUnit, boxPixels.x, mLayout)) return;

  const glm::vec2 align = AlignFactors(rText.Alignment());
  const float blockHeight = mLayout.lineHeight * static_cast<float>(mLayout.lines.size());
  // With a factor of 0.5, a block 40 high in a box of 100 starts at 30; one 140 high starts at -20
  // and spills equally at both ends.
  const float top = (boxPixels.y - blockHeight) * align.y;
  const glm::vec4 color = rText.Color();
  mMesh.Clear();
  // Pixels measured from the box's top-left, y down, to the rect's local space.
  const auto toLocal = [&](glm::vec2 rPixel) {
    // Local y runs upwards: at 2 pixels to a unit, a point 30 pixels down in a box whose top is at
    // 50 lands at 35.
    return glm::vec2(box.min.x + rPixel.x / pixelsPerUnit, box.Max().y - rPixel.y / pixelsPerUnit);
  };
  for (size_t index = 0; index < mLayout.lines.size(); ++index) {
    const TextLine& line = mLayout.lines[index];
    const glm::vec2 pen{(boxPixels.x - line.width) * align.x, top + mLayout.ascent + mLayout.lineHeight * static_cast<float>(index)};
    for (uint32_t quad = line.firstQuad; quad < line.firstQuad + line.quadCount; ++quad) AddGlyph(mMesh, mLayout.quads[quad], pen, color, toLocal);
  }
  ToScreen(model);
  mBatcher.Add(State(mLayout.texture, EDrawMode::Glyphs), mMesh);
}

void UiRenderer::PushClip(const SceneObject& rNode) {
  // A node without a rect gets the whole screen, which leaves the outer clip as it was.
  UiClip clip{0, 0, static_cast<int>(mScreen.x), static_cast<int>(mScreen.y)};
  if (const UiRect* rect = UiRect::Of(rNode)) {
    // UI world space is screen pixels: the bounds of the rect's corners, whole pixels inwards.
    glm::vec2 low(1e30f), high(-1e30f);
    for (const glm::vec3& corner : rect->WorldCorners()) {
      low = glm::min(low, glm::vec2(corner));
      high = glm::max(high, glm::vec2(corner));
    }
    // A pixel is kept when its centre lies within the bounds: edges at 10.6 and 20.4 give x 11 and
    // an exclusive right edge of 20, so a width of 9.
    clip.x = static_cast<int>(std::ceil(low.x - 0.5f));
    clip.y = static_cast<int>(std::ceil(low.y - 0.5f));
    clip.width = std::max(0, static_cast<int>(std::floor(high.x + 0.5f)) - clip.x);
    clip.height = std::max(0, static_cast<int>(std::floor(high.y + 0.5f)) - clip.y);
  }
  if (!mClips.empty()) {
    const UiClip& outer = mClips.back();
    // The far edges are worked out before x and y move, since they depend on the old origin. An
    // inner clip at 50, 100 wide, inside an outer one from 0 to 120 ends as x 50, width 70. Clips
    // that do not overlap get size 0, as glScissor refuses negative sizes.
    const int right = std::min(clip.x + clip.width, outer.x + outer.width);
    const int top = std::min(clip.y + clip.height, outer.y + outer.height);
    clip.x = std::max(clip.x, outer.x);
    clip.y = std::max(clip.y, outer.y);
    clip.width = std::max(0, right - clip.x);
    clip.height = std::max(0, top - clip.y);
  }
  mClips.push_back(clip);
}

void UiRenderer::GatherOverlay(std::string_view rLine) {
  if (!mFont) return;
  // A screen 1080 high gives 22.5, rounded to 23; at 600 the result of 13 is raised to the minimum
  // of 14.
  const float em = std::max(14.0f, std::round(mScreen.y / 48.0f));
  // A width of 0 turns wrapping off, and only the first line is used below.
  if (!mFont->Layout(rLine, em, 0.0f, mLayout) || mLayout.lines.empty()) return;
  const float margin = em * 0.4f;
  const float width = mLayout.lines[0].width + 2.0f * margin;
  const float height = mLayout.lineHeight + 2.0f * margin;
  mMesh.Clear();
  const glm::vec4 band(0.0f, 0.0f, 0.0f, 0.6f);
  // Screen y runs upwards, so the top band spans mScreen.y - height to mScreen.y.
  mMesh.vertices.push_back({{0, mScreen.y - height}, {0, 0}, band});
  mMesh.vertices.push_back({{width, mScreen.y - height}, {1, 0}, band});
  mMesh.vertices.push_back({{width, mScreen.y}, {1, 1}, band});
  mMesh.vertices.push_back({{0, mScreen.y}, {0, 1}, band});
  for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) mMesh.indices.push_back(corner);
  mBatcher.Add(UiDrawState{mTextures.White(), EDrawMode::Sprite, -1}, mMesh);
  mMesh.Clear();
  const glm::vec2 pen(margin, margin + mLayout.ascent);
  const TextLine& line = mLayout.lines[0];
  const auto at = [&](glm::vec2 rPixel) { return glm::vec2(rPixel.x, mScreen.y - rPixel.y); };
  for (uint32_t quad = line.firstQuad; quad < line.firstQuad + line.quadCount; ++quad) AddGlyph(mMesh, mLayout.quads[quad], pen, glm::vec4(1.0f), at);
  // Added after the band, so the text lies over it.
  mBatcher.Add(UiDrawState{mLayout.texture, EDrawMode::Glyphs, -1}, mMesh);
}

int UiRenderer::Submit() {
  // Must come before the batches are read; nothing may be gathered after it for this frame.
  mBatcher.Finish();
  const std::vector<UiBatch>& batches = mBatcher.Batches();
  if (batches.empty()) return 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // mirrored widgets (a scale of -1) must still show
  glEnable(GL_BLEND);
  // Alpha has its own factors so that drawing over an opaque target keeps it opaque: a source
  // alpha of 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(mProgram.program);
  glBindVertexArray(mVao);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(mProgram.texture, 0);
  glUniform2f(mProgram.screen, mScreen.x, mScreen.y);
  glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  Stream(GL_ARRAY_BUFFER, mVertexCapacity, mBatcher.Vertices().data(), mBatcher.Vertices().size() * sizeof(UiVertex));
  // Reaches mIndexBuffer through the vertex array bound above.
  Stream(GL_ELEMENT_ARRAY_BUFFER, mIndexCapacity, mBatcher.Indices().data(), mBatcher.Indices().size() * sizeof(uint32_t));

  const glm::mat4 identity(1.0f);
  glUniformMatrix4fv(mProgram.model, 1, GL_FALSE, glm::value_ptr(identity));
  // These locals mirror the GL state so that the loop sends changes only. Each must start in step
  // with what was just set: the identity matrix sent, the scissor test off for clip -1.
  bool identityModel = true;
  int clip = -1;
  glDisable(GL_SCISSOR_TEST);
  GLuint texture = 0;
  int mode = -1;
  for (const UiBatch& batch : batches) {
    if (batch.state.clip != clip) {
      clip = batch.state.clip;
      if (clip < 0) {
        glDisable(GL_SCISSOR_TEST);
      } else {
        const UiClip& rect = mBatcher.Clips()[static_cast<size_t>(clip)];
        glEnable(GL_SCISSOR_TEST);
        // The scissor's origin is the bottom-left corner, the same as the UI's screen space, so y
        // needs no flip.
        glScissor(rect.x, rect.y, rect.width, rect.height);
      }
    }
    if (batch.state.texture != texture) {
      texture = batch.state.texture;
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    if (static_cast<int>(batch.state.mode) != mode) {
      mode = static_cast<int>(batch.state.mode);
      glUniform1i(mProgram.mode, mode);
    }
    if (batch.ownModel) {
      glUniformMatrix4fv(mProgram.model, 1, GL_FALSE, glm::value_ptr(batch.model));
      glUniform2f(mProgram.maskCenter, batch.maskCenter.x, batch.maskCenter.y);
      glUniform1f(mProgram.maskRadius, batch.maskRadius);
      identityModel = false;
    } else if (!identityModel) {
      // Ordinary batches are already in screen pixels; the matrix left by a circle mask would move
      // them.
      glUniformMatrix4fv(mProgram.model, 1, GL_FALSE, glm::value_ptr(identity));
      identityModel = true;
    }
    // The offset is in bytes: a batch whose first index is 6 starts at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
  }
  // Left on, the last clip would also cut later drawing and clears.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  return static_cast<int>(batches.size());
}

}  // namespace eng::render
