#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/log.h"
#include "engine/render/gl_program.h"
#include "engine/render/png_writer.h"
#include "engine/render/ui_font.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_circle_mask.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "engine/world.h"

namespace eng {
namespace {

// A soft dusk blue under the UI until the 3D scene is drawn: mid-dark, so the panels' white texts,
// authored to stand over the shop, stay readable.
constexpr glm::vec4 kBackground{0.33f, 0.45f, 0.56f, 1.0f};

struct SpriteTexture {
  std::weak_ptr<const Sprite> sprite;
  GLuint texture = 0;
};

}  // namespace

struct Renderer::State {
  render::UiProgram program;
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLuint white = 0;
  std::unordered_map<const Sprite*, SpriteTexture> sprites;
  std::unique_ptr<render::UiFont> font;
  UiMesh mesh;  // scratch, reused every draw
  glm::vec2 screen{1.0f};

  ~State() {
    for (auto& [key, entry] : sprites) glDeleteTextures(1, &entry.texture);
    font.reset();
    if (white != 0) glDeleteTextures(1, &white);
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    if (vao != 0) glDeleteVertexArrays(1, &vao);
    if (program.program != 0) glDeleteProgram(program.program);
  }

  static GLuint MakeTexture(int rWidth, int rHeight, const uint8_t* rPixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rWidth, rHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rPixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
  }

  GLuint TextureOf(const std::shared_ptr<const Sprite>& rSprite) {
    if (!rSprite || rSprite->Width() <= 0 || rSprite->Height() <= 0) return white;
    SpriteTexture& entry = sprites[rSprite.get()];
    if (entry.texture != 0 && entry.sprite.lock() == rSprite) return entry.texture;
    if (entry.texture != 0) glDeleteTextures(1, &entry.texture);  // an old sprite at a reused address
    entry.sprite = rSprite;
    entry.texture = MakeTexture(rSprite->Width(), rSprite->Height(), rSprite->Pixels().data());
    return entry.texture;
  }

  void DropUnusedTextures() {
    for (auto it = sprites.begin(); it != sprites.end();) {
      if (it->second.sprite.expired()) {
        glDeleteTextures(1, &it->second.texture);
        it = sprites.erase(it);
      } else {
        ++it;
      }
    }
  }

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
      Submit(model, white, render::EDrawMode::CircleMask);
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
    for (const auto& component : rNode.Components()) {
      if (component->IsDead()) continue;
      if (const auto* image = dynamic_cast<const UiImage*>(component.get())) {
        DrawImage(*image);
      } else if (const auto* text = dynamic_cast<const UiText*>(component.get())) {
        DrawText(*text);
      }
    }
    for (const auto& child : rNode.Children()) DrawNode(*child, false);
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
  const uint8_t white[4] = {255, 255, 255, 255};
  state->white = State::MakeTexture(1, 1, white);

  std::string fontError;
  std::filesystem::path fontFile = rConfig.fontFile;
  if (fontFile.empty()) fontFile = render::FindSystemSansFont(fontError);
  if (!fontFile.empty()) state->font = render::UiFont::Load(fontFile, fontError);
  if (!state->font) Log::Error("renderer: no UI font, texts are not drawn: " + fontError);
  return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

void Renderer::Draw(World& rWorld, int rWidth, int rHeight) {
  State& state = *mState;
  glViewport(0, 0, rWidth, rHeight);
  glClearColor(kBackground.r, kBackground.g, kBackground.b, kBackground.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
      state.DrawNode(canvas->Owner(), true);
    }
  }
  glBindVertexArray(0);
  state.DropUnusedTextures();
}

bool Renderer::WritePng(const std::filesystem::path& rFile, int rWidth, int rHeight, std::string& rError) const {
  std::vector<uint8_t> pixels(static_cast<size_t>(rWidth) * static_cast<size_t>(rHeight) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, rWidth, rHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    rError = rFile.string() + ": reading the framebuffer back failed (GL error " + std::to_string(error) + ")";
    return false;
  }
  return render::WriteRgbPngBottomUp(rFile, rWidth, rHeight, pixels, rError);
}

}  // namespace eng
