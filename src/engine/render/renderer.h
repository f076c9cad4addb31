// The window backend's renderer: draws what the scene holds with OpenGL 3.3 core (functions through
// libepoxy), in this order:
//   1. the 3D scene of the main camera, from the World's render list (render_list.h): shadow map,
//      clear colour, opaque meshes, blended meshes and world sprites back to front, particles; lit in
//      linear light and written as sRGB; items that share mesh and material are instanced calls
//      (scene_renderer.h);
//   2. every active canvas on top, lowest sort order first, in sibling order, depth first (later
//      siblings and children on top), images and texts batched into as few calls as that order allows;
//      a scroll view's content is clipped to the scroll view's rect (ui_renderer.h);
//   3. the frame-time overlay when it is on (frames per second, CPU milliseconds, draw calls).
// A scene shader the driver refuses is logged once and drawn magenta; the UI still shows.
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

// What the last Draw did.
struct RenderStats {
  int drawCalls = 0;          // all of them, the sum of the passes below
  int shadowDrawCalls = 0;    // into the shadow map
  int opaqueDrawCalls = 0;
  int blendedDrawCalls = 0;
  int particleDrawCalls = 0;  // one per particle system
  int uiDrawCalls = 0;        // UI batches, the overlay's included
  int culled = 0;             // sub-meshes and sprites the frustum left out
  int meshUploads = 0;        // meshes sent to the GPU (changed or new)
  int meshReallocations = 0;  // of those, buffers that took a new size
  int mergedBlocksMade = 0;   // blocks of merged meshes built (a steady scene builds none)
};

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

  // The frame-time overlay (F3 in the window) and the figures it shows.
  void SetOverlayVisible(bool rVisible);
  bool OverlayVisible() const;
  void SetFrameTiming(float rFramesPerSecond, float rCpuMilliseconds);
  const RenderStats& LastStats() const;

  // Reads back the framebuffer just drawn and writes it as a PNG. False, with rError set, on failure.
  bool WritePng(const std::filesystem::path& rFile, int rWidth, int rHeight, std::string& rError) const;

 private:
  struct State;
  explicit Renderer(std::unique_ptr<State> rState);
  std::unique_ptr<State> mState;
};

}  // namespace eng
