#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/log.h"
#include "engine/render/gl_program.h"
#include "engine/render/png_writer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/render/ui_font.h"
#include "engine/render_list/render_list.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_circle_mask.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_text.h"
#include "engine/world.h"

namespace eng {
namespace {


// A screen rectangle in pixels (origin bottom-left) that UI drawing is clipped to.
struct Clip {
  int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace

struct Renderer::State {
  render::UiProgram program;
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  std::unique_ptr<render::TextureCache> textures;
  std::unique_ptr<render::SceneRenderer> scene;
  std::unique_ptr<render::UiFont> font;
  RenderFrame frame;  // rebuilt every draw; its lists keep their capacity
  UiMesh mesh;        // scratch, reused every draw
  glm::vec2 screen{1.0f};
  std::vector<Clip> clips;  // scroll views being drawn, innermost last
  int drawCalls = 0;
  bool overlay = false;
  float fps = 0.0f;
  float cpuMilliseconds = 0.0f;
  RenderStats stats;

  ~State() {
    font.reset();
    scene.reset();
    textures.reset();
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    if (vao != 0) glDeleteVertexArrays(1, &vao);
    if (program.program != 0) glDeleteProgram(program.program);
  }

  GLuint TextureOf(const std::shared_ptr<const Sprite>& rSprite) { return textures->Get(rSprite, render::ETextureKind::Ui); }

  void Submit(const glm::mat4& rModel, GLuint rTexture, render::EDrawMode rMode) {
    if (mesh.indices.empty()) return;
    glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(rModel));
    glUniform1i(program.mode, static_cast<int>(rMode));
    glBindTexture(GL_TEXTURE_2D, rTexture);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(UiVertex)), mesh.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
  }

  void DrawImage(const UiImage& rImage) {
    rImage.BuildMesh(mesh);
    if (mesh.indices.empty()) return;
    const glm::mat4 model = rImage.Owner().GetTransform().LocalToWorld();
    const UiMaterial& material = rImage.Material();
    if (material.Shader() == kCircleMaskShader) {
      const glm::vec4 center = material.GetVector("_Center").value_or(glm::vec4(0.0f));
      const UiRect* rect = UiRect::Of(rImage.Owner());
      glUniform2f(program.maskCenter, center.x, center.y);
      glUniform1f(program.maskRadius, CircleMaskRadius(material, rect != nullptr ? rect->LocalBox() : UiBox{}));
      Submit(model, textures->White(), render::EDrawMode::CircleMask);
      return;
    }
    Submit(model, TextureOf(rImage.GetSprite()), render::EDrawMode::Sprite);
  }

  void DrawText(const UiText& rText) {
    if (!font || rText.Text().empty()) return;
    const UiRect* rect = UiRect::Of(rText.Owner());
    if (rect == nullptr) return;
    const glm::mat4 model = rText.Owner().GetTransform().LocalToWorld();
    // Glyphs are rasterised at the size they cover on the screen, so text stays sharp at any scale.
    const float pixelsPerUnit = glm::length(glm::vec3(model[0]));
    if (!(pixelsPerUnit > 1e-4f)) return;
    const UiBox box = rect->LocalBox();
    const glm::vec2 boxPixels = box.size * pixelsPerUnit;
    render::TextLayout layout;
    if (!font->Layout(rText.Text(), static_cast<float>(rText.FontSize()) * pixelsPerUnit, boxPixels.x, layout)) return;

    const glm::vec2 align = AlignFactors(rText.Alignment());
    const float blockHeight = layout.lineHeight * static_cast<float>(layout.lines.size());
    const float top = (boxPixels.y - blockHeight) * align.y;
    const glm::vec4 color = rText.Color();
    mesh.Clear();
    // Pixels measured from the box's top-left, y down, to the rect's local space.
    const auto toLocal = [&](glm::vec2 rPixel) {
      return glm::vec2(box.min.x + rPixel.x / pixelsPerUnit, box.Max().y - rPixel.y / pixelsPerUnit);
    };
    for (size_t index = 0; index < layout.lines.size(); ++index) {
      const render::TextLine& line = layout.lines[index];
      const glm::vec2 pen{(boxPixels.x - line.width) * align.x,
                          top + layout.ascent + layout.lineHeight * static_cast<float>(index)};
      for (const render::GlyphQuad& quad : line.quads) {
        const auto first = static_cast<uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back({toLocal(pen + quad.min), quad.uvMin, color});
        mesh.vertices.push_back({toLocal(pen + glm::vec2(quad.max.x, quad.min.y)), {quad.uvMax.x, quad.uvMin.y}, color});
        mesh.vertices.push_back({toLocal(pen + quad.max), quad.uvMax, color});
        mesh.vertices.push_back({toLocal(pen + glm::vec2(quad.min.x, quad.max.y)), {quad.uvMin.x, quad.uvMax.y}, color});
        for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + corner);
      }
    }
    Submit(model, layout.texture, render::EDrawMode::Glyphs);
  }

  // Sibling order, depth first: what comes later is drawn on top. A nested canvas draws on its own turn.
  void DrawNode(const SceneObject& rNode, bool rIsCanvasRoot) {
    if (!rNode.ActiveInHierarchy()) return;
    if (!rIsCanvasRoot && rNode.GetComponent<UiCanvas>() != nullptr) return;
    bool clipsChildren = false;
    for (const auto& component : rNode.Components()) {
      if (component->IsDead()) continue;
      if (const auto* image = dynamic_cast<const UiImage*>(component.get())) {
        DrawImage(*image);
      } else if (const auto* text = dynamic_cast<const UiText*>(component.get())) {
        DrawText(*text);
      } else if (dynamic_cast<const UiScrollView*>(component.get()) != nullptr) {
        clipsChildren = true;
      }
    }
    // A scroll view shows its content only inside its own rect, as the hit test only hits it there.
    if (clipsChildren) PushClip(rNode);
    for (const auto& child : rNode.Children()) DrawNode(*child, false);
    if (clipsChildren) PopClip();
  }

  void ApplyClip() {
    if (clips.empty()) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    const Clip& clip = clips.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(clip.x, clip.y, clip.width, clip.height);
  }

  void PushClip(const SceneObject& rNode) {
    Clip clip{0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y)};
    if (const UiRect* rect = UiRect::Of(rNode)) {
      // UI world space is screen pixels: the bounds of the rect's corners, whole pixels inwards.
      glm::vec2 low(1e30f), high(-1e30f);
      for (const glm::vec3& corner : rect->WorldCorners()) {
        low = glm::min(low, glm::vec2(corner));
        high = glm::max(high, glm::vec2(corner));
      }
      clip.x = static_cast<int>(std::ceil(low.x - 0.5f));
      clip.y = static_cast<int>(std::ceil(low.y - 0.5f));
      clip.width = std::max(0, static_cast<int>(std::floor(high.x + 0.5f)) - clip.x);
      clip.height = std::max(0, static_cast<int>(std::floor(high.y + 0.5f)) - clip.y);
    }
    if (!clips.empty()) {
      const Clip& outer = clips.back();
      const int right = std::min(clip.x + clip.width, outer.x + outer.width);
      const int top = std::min(clip.y + clip.height, outer.y + outer.height);
      clip.x = std::max(clip.x, outer.x);
      clip.y = std::max(clip.y, outer.y);
      clip.width = std::max(0, right - clip.x);
      clip.height = std::max(0, top - clip.y);
    }
    clips.push_back(clip);
    ApplyClip();
  }

  void PopClip() {
    clips.pop_back();
    ApplyClip();
  }

  // The frame-time overlay: one line in the top-left corner over a dark band.
  void DrawOverlay() {
    if (!font) return;
    char line[96];
    std::snprintf(line, sizeof(line), "%.0f fps  %.2f ms CPU  %d draws", static_cast<double>(fps), static_cast<double>(cpuMilliseconds),
                  stats.drawCalls);
    const float em = std::max(14.0f, std::round(screen.y / 48.0f));
    render::TextLayout layout;
    if (!font->Layout(line, em, 0.0f, layout) || layout.lines.empty()) return;
    const float margin = em * 0.4f;
    const float width = layout.lines[0].width + 2.0f * margin;
    const float height = layout.lineHeight + 2.0f * margin;
    mesh.Clear();
    const glm::vec4 band(0.0f, 0.0f, 0.0f, 0.6f);
    mesh.vertices = {{{0, screen.y - height}, {0, 0}, band}, {{width, screen.y - height}, {1, 0}, band}, {{width, screen.y}, {1, 1}, band},
                     {{0, screen.y}, {0, 1}, band}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    Submit(glm::mat4(1.0f), textures->White(), render::EDrawMode::Sprite);
    mesh.Clear();
    const glm::vec4 white(1.0f);
    const glm::vec2 pen(margin, margin + layout.ascent);
    for (const render::GlyphQuad& quad : layout.lines[0].quads) {
      const auto at = [&](glm::vec2 rPixel) { return glm::vec2(pen.x + rPixel.x, screen.y - (pen.y + rPixel.y)); };
      const auto first = static_cast<uint32_t>(mesh.vertices.size());
      mesh.vertices.push_back({at(quad.min), quad.uvMin, white});
      mesh.vertices.push_back({at({quad.max.x, quad.min.y}), {quad.uvMax.x, quad.uvMin.y}, white});
      mesh.vertices.push_back({at(quad.max), quad.uvMax, white});
      mesh.vertices.push_back({at({quad.min.x, quad.max.y}), {quad.uvMin.x, quad.uvMax.y}, white});
      for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + corner);
    }
    Submit(glm::mat4(1.0f), layout.texture, render::EDrawMode::Glyphs);
  }
};

Renderer::Renderer(std::unique_ptr<State> rState) : mState(std::move(rState)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererConfig& rConfig, std::string& rError) {
  auto state = std::make_unique<State>();
  if (!render::BuildUiProgram(state->program, rError)) return nullptr;
  glGenVertexArrays(1, &state->vao);
  glBindVertexArray(state->vao);
  glGenBuffers(1, &state->vertexBuffer);
  glGenBuffers(1, &state->indexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, state->vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->indexBuffer);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  state->textures = std::make_unique<render::TextureCache>();
  state->scene = render::SceneRenderer::Create(*state->textures);

  std::string fontError;
  std::filesystem::path fontFile = rConfig.fontFile;
  if (fontFile.empty()) fontFile = render::FindSystemSansFont(fontError);
  if (!fontFile.empty()) state->font = render::UiFont::Load(fontFile, fontError);
  if (!state->font) Log::Error("renderer: no UI font, texts are not drawn: " + fontError);
  return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

void Renderer::Draw(World& rWorld, int rWidth, int rHeight) {
  State& state = *mState;
  state.drawCalls = 0;
  state.screen = {static_cast<float>(rWidth), static_cast<float>(rHeight)};
  // The 3D scene first (frame step 8 builds its list from the World as the frame left it).
  RenderList::Of(rWorld).Build(state.frame);
  if (state.scene) {
    state.drawCalls += state.scene->Draw(state.frame, rWidth, rHeight);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, rWidth, rHeight);
    glClearColor(state.frame.clearColor.r, state.frame.clearColor.g, state.frame.clearColor.b, state.frame.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Then every canvas on top.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // mirrored widgets (a scale of -1) must still show
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(state.program.program);
  glBindVertexArray(state.vao);
  glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(state.program.texture, 0);
  glUniform2f(state.program.screen, static_cast<float>(rWidth), static_cast<float>(rHeight));

  // The pointer system's list is top-most first: draw it from the back.
  if (const UiPointerSystem* pointers = UiPointerSystem::Of(rWorld)) {
    const auto canvases = pointers->Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
      UiCanvas* canvas = *it;
      if (!canvas->Owner().ActiveInHierarchy()) continue;
      canvas->Refresh();
      state.clips.clear();
      state.DrawNode(canvas->Owner(), true);
    }
  }
  state.clips.clear();
  glDisable(GL_SCISSOR_TEST);
  if (state.overlay) state.DrawOverlay();
  glBindVertexArray(0);

  state.stats.drawCalls = state.drawCalls;
  state.stats.culled = state.frame.culled;
  if (state.scene) {
    state.stats.meshUploads = state.scene->Meshes().Counts().uploads;
    state.stats.meshReallocations = state.scene->Meshes().Counts().reallocations;
    state.scene->EndFrame();
  }
  state.textures->DropUnused();
}

void Renderer::SetOverlayVisible(bool rVisible) { mState->overlay = rVisible; }
bool Renderer::OverlayVisible() const { return mState->overlay; }
void Renderer::SetFrameTiming(float rFramesPerSecond, float rCpuMilliseconds) {
  mState->fps = rFramesPerSecond;
  mState->cpuMilliseconds = rCpuMilliseconds;
}
const RenderStats& Renderer::LastStats() const { return mState->stats; }

bool Renderer::WritePng(const std::filesystem::path& rFile, int rWidth, int rHeight, std::string& rError) const {
  // RGBA, the one format every GL (WebGL 2 and GLES included) must read back; the PNG keeps RGB.
  const size_t count = static_cast<size_t>(rWidth) * static_cast<size_t>(rHeight);
  std::vector<uint8_t> pixels(count * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, rWidth, rHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    rError = rFile.string() + ": reading the framebuffer back failed (GL error " + std::to_string(error) + ")";
    return false;
  }
  for (size_t pixel = 0; pixel < count; ++pixel) {
    for (size_t channel = 0; channel < 3; ++channel) pixels[pixel * 3 + channel] = pixels[pixel * 4 + channel];
  }
  pixels.resize(count * 3);
  return render::WriteRgbPngBottomUp(rFile, rWidth, rHeight, pixels, rError);
}

}  // namespace eng
