// The window backend's renderer: draws what the scene holds with OpenGL 3.3 core (functions through
// libepoxy). For now that is the UI: every active canvas, lowest sort order first, is refreshed and
// its widgets drawn in sibling order, depth first (later siblings and children on top): images from
// their meshes (sprites as textures, the "UI/CircleMask" material as a cover with a clear circle of
// "_Slider" canvas units across around "_Center", in the image's rect space), texts in the UI font.
// The 3D scene is not drawn yet; the screen is cleared to the background colour under the UI.
// Valid only while the GL context it was created in is current; the renderer owns its GL objects and
// the textures it made from sprites (dropped when a sprite is no longer held by anyone else).
// Sizes are framebuffer pixels, which are the engine's screen pixels (origin bottom-left).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace eng {

class World;

struct RendererConfig {
  // The UI font file; empty: the system's sans font as fontconfig names it.
  std::filesystem::path fontFile;
};

class Renderer {
 public:
  // Needs a current GL 3.3 core context. nullptr, with rError set, when the shaders do not build.
  // A missing font is not fatal: it is logged once and texts are left out.
  static std::unique_ptr<Renderer> Create(const RendererConfig& rConfig, std::string& rError);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws rWorld into the current framebuffer of rWidth x rHeight pixels (does not present it).
  void Draw(World& rWorld, int rWidth, int rHeight);

  // Reads back the framebuffer just drawn and writes it as a PNG. False, with rError set, on failure.
  bool WritePng(const std::filesystem::path& rFile, int rWidth, int rHeight, std::string& rError) const;

 private:
  struct State;
  explicit Renderer(std::unique_ptr<State> rState);
  std::unique_ptr<State> mState;
};

}  // namespace eng
