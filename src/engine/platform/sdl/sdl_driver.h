// The window frame driver: an SDL window (resizable, high-DPI aware) with an OpenGL 3.3 core context,
// the real clock, mouse and touch input, and the renderer. Each frame: window events -> pointer events
// (engine pixels: the drawable's pixels, origin bottom-left, y up; the mouse is pointer 0, a finger
// gets the lowest id no other finger holds, so the first finger is 0 too), World::RunFrame(real delta; the World clamps long frames), then render and present
// (frame step 8). A World target frame rate > 0 caps the loop; otherwise it follows the display.
// Window shown/hidden, minimised/restored and focus changes reach the shown-changed handler (the app
// forwards them to the social SDK; the engine knows nothing of that layer). The window's size is
// the World's screen size, kept up to date on every resize. One driver at a time; it owns SDL's video
// subsystem for its lifetime and the World must outlive it.
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"

namespace eng {

class Renderer;
class World;

struct SdlDriverConfig {
  std::string title = "Tailor Shop";
  int width = 540;  // window size in screen points
  int height = 960;
  // Present without waiting for the display (scripted runs go as fast as they can).
  bool vsync = true;
  std::filesystem::path fontFile;  // empty: the system's sans font
};

class SdlDriver {
 public:
  // nullptr, with rError set, when SDL, the window, the GL 3.3 core context or the renderer fail.
  static std::unique_ptr<SdlDriver> Open(World& rWorld, const SdlDriverConfig& rConfig, std::string& rError);
  ~SdlDriver();
  SdlDriver(const SdlDriver&) = delete;
  SdlDriver& operator=(const SdlDriver&) = delete;

  void SetShownChangedHandler(std::function<void(bool)> rHandler) { mShownChanged = std::move(rHandler); }

  // One real-clock frame: events, World::RunFrame, render, present, then the frame-rate cap.
  void Frame();
  // Frames until the window is closed or rStop() says so (checked after every frame).
  void Run(const std::function<bool()>& rStop);

  // For frames someone else runs (a script's fixed steps): handles window events but drops pointer
  // input, then renders the World as it stands and presents it.
  void Present();
  // Renders the World as it stands and writes the picture as a PNG of the drawable's size.
  bool Screenshot(const std::filesystem::path& rFile, std::string& rError);

  bool CloseRequested() const { return mCloseRequested; }

 private:
  struct Window;
  SdlDriver(World& rWorld, std::unique_ptr<Window> rWindow, std::unique_ptr<Renderer> rRenderer);

  void PumpEvents(bool rKeepPointer);
  void UpdateScreenSize();
  void NotifyShown(bool rShown);
  void Render();

  World& mWorld;
  std::unique_ptr<Window> mWindow;
  std::unique_ptr<Renderer> mRenderer;
  std::function<void(bool)> mShownChanged;
  std::vector<PointerEvent> mEvents;
  std::vector<int64_t> mFingers;  // SDL finger id per pointer id; -1 marks a free slot
  int mDrawableWidth = 0;
  int mDrawableHeight = 0;
  float mPixelsPerPoint = 1.0f;  // drawable pixels per window point (high-DPI screens: 2)
  bool mCloseRequested = false;
  bool mShown = true;
  uint64_t mLastCounter = 0;
};

}  // namespace eng
