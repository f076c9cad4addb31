/*
 * Draws one frame in a fixed order: the 3D scene or a plain clear, then the UI, with the overlay
 * gathered last. Everything lives in State, which Create fills; the UI is required, while the
 * scene and the font may be missing. Draw rebuilds the render list from the World, hands it to the
 * scene, submits the UI, stores the frame's figures for the next overlay and then lets unused
 * textures go. WritePng reads the framebuffer back, so it belongs after Draw and before the frame
 * is presented.
 */
#include "engine/render/renderer.h"

#include <cstdio>
#include <vector>

#include "engine/log.h"
#include "engine/render/png_writer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/render/ui_font.h"
#include "engine/render/ui_renderer.h"
#include "engine/render_list/render_list.h"
#include "engine/world.h"

namespace eng {

struct Renderer::State {
  std::unique_ptr<render::TextureCache> textures;
  std::unique_ptr<render::SceneRenderer> scene;
  std::unique_ptr<render::UiRenderer> ui;
  RenderFrame frame;  // rebuilt every draw; its lists keep their capacity
  bool overlay = false;
  float fps = 0.0f;
  float cpuMilliseconds = 0.0f;
  RenderStats stats;

  // The UI and the scene were both created with a reference to the texture cache, so they go
  // before it.
  ~State() {
    ui.reset();
    scene.reset();
    textures.reset();
  }
};

Renderer::Renderer(std::unique_ptr<State> rState) : mState(std::move(rState)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererConfig& rConfig, std::string& rError) {
  auto state = std::make_unique<State>();
  state->textures = std::make_unique<render::TextureCache>();
  std::string fontError;
  std::filesystem::path fontFile = rConfig.fontFile;
  // fontError serves the search and the load alike, so the log line below reports whichever of the
  // two failed.
  if (fontFile.empty()) fontFile = render::FindSystemSansFont(fontError);
  std::unique_ptr<render::UiFont> font;
  if (!fontFile.empty()) font = render::UiFont::Load(fontFile, fontError);
  if (!font) Log::Error("renderer: no UI font, texts are not drawn: " + fontError);
  state->ui = render::UiRenderer::Create(*state->textures, std::move(font), rError);
  if (!state->ui) return nullptr;
  // A null scene is no failure here: Draw then clears the framebuffer itself and the UI is still
  // shown.
  state->scene = render::SceneRenderer::Create(*state->textures);
  return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

void Renderer::Draw(World& rWorld, int rWidth, int rHeight) {
  State& state = *mState;
  RenderStats stats;
  // The 3D scene first (frame step 8 builds its list from the World as the frame left it).
  RenderList::Of(rWorld).Build(state.frame);
  if (state.scene) {
    const render::SceneDrawCounts scene = state.scene->Draw(state.frame, rWidth, rHeight);
    stats.shadowDrawCalls = scene.shadow;
    stats.opaqueDrawCalls = scene.opaque;
    stats.blendedDrawCalls = scene.blended;
    stats.particleDrawCalls = scene.particles;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, rWidth, rHeight);
    glClearColor(state.frame.clearColor.r, state.frame.clearColor.g, state.frame.clearColor.b, state.frame.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Then every canvas on top, and the overlay over everything. The overlay shows the figures of the
  // frame before, its own calls included.
  state.ui->Gather(rWorld, rWidth, rHeight);
  if (state.overlay) {
    char line[96];
    std::snprintf(line, sizeof(line), "%.0f fps  %.2f ms CPU  %d draws", static_cast<double>(state.fps),
                  static_cast<double>(state.cpuMilliseconds), state.stats.drawCalls);
    state.ui->GatherOverlay(line);
  }
  stats.uiDrawCalls = state.ui->Submit();

  stats.drawCalls = stats.shadowDrawCalls + stats.opaqueDrawCalls + stats.blendedDrawCalls + stats.particleDrawCalls + stats.uiDrawCalls;
  stats.culled = state.frame.culled;
  if (state.scene) {
    stats.meshUploads = state.scene->Meshes().Counts().uploads;
    stats.meshReallocations = state.scene->Meshes().Counts().reallocations;
    stats.mergedBlocksMade = state.scene->MergedBlocksMade();
    state.scene->EndFrame();
  }
  // Stored this late because the overlay above reads the previous frame's figures from
  // state.stats.
  state.stats = stats;
  // After Submit, so no texture goes while this frame's calls still have to bind it.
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
  // Rows are packed without padding, so pixel n starts at byte n * 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, rWidth, rHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    rError = rFile.string() + ": reading the framebuffer back failed (GL error " + std::to_string(error) + ")";
    return false;
  }
  // Packs RGBA to RGB in place. Going front to back works because the write index never passes the
  // read index: pixel 2 moves from bytes 8, 9, 10 to 6, 7, 8, and byte 8 has been read by then.
  for (size_t pixel = 0; pixel < count; ++pixel) {
    for (size_t channel = 0; channel < 3; ++channel) pixels[pixel * 3 + channel] = pixels[pixel * 4 + channel];
  }
  pixels.resize(count * 3);
  return render::WriteRgbPngBottomUp(rFile, rWidth, rHeight, pixels, rError);
}

}  // namespace eng
