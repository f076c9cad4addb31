// The game window as the app sees it, whichever platform shows it: an SDL window on the desktop
// (platform/sdl/sdl_driver.h) or the page's canvas in a browser (platform/web/web_driver.h). The build
// links exactly one of them, and that one defines OpenGameWindow.
// A window drives real-clock frames of the World it was opened for (events -> World::RunFrame ->
// render -> present), tells the shown-changed handler when it becomes visible or stops being visible
// (the app forwards that to the social SDK), and can draw frames someone else runs (Present) and
// write its picture (Screenshot). Where the frames come from differs: a desktop window runs them in a
// loop inside Run, which returns at the end; a page gets them from the browser's frame callback, so
// its Run returns before the first frame and the end is reported later (FramesOutliveRun()).
// The World must outlive the window. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class World;

struct GameWindowConfig {
  std::string title = "Tailor Shop";
  int width = 540;  // desktop: the window's size in screen points; the browser sizes the canvas itself
  int height = 960;
  // Present without waiting for the display (scripted runs go as fast as they can).
  bool vsync = true;
  std::filesystem::path fontFile;  // empty: the platform's own (the system's sans font; the page's shipped font)
  // Open the audio device and play the World's sounds through it; without a device the window still
  // opens and the game plays silently.
  bool sound = true;
};

class GameWindow {
 public:
  virtual ~GameWindow() = default;

  virtual void SetShownChangedHandler(std::function<void(bool rShown)> rHandler) = 0;

  // Real-clock frames until the window is closed or rStop() says so (asked after every frame), then
  // rEnded(). See FramesOutliveRun for when that happens.
  virtual void Run(std::function<bool()> rStop, std::function<void()> rEnded) = 0;
  // False: Run returns after the last frame and after rEnded. True (a browser page): Run returns at
  // once, the frames follow from the browser, and rEnded comes after the last; whatever the frames use
  // must be kept alive until then.
  virtual bool FramesOutliveRun() const = 0;

  // For frames someone else runs (a script's fixed steps): handles window events but drops pointer
  // input, then renders the World as it stands and presents it.
  virtual void Present() = 0;
  // Renders the World as it stands and writes the picture as a PNG of the drawable's size.
  virtual bool Screenshot(const std::filesystem::path& rFile, std::string& rError) = 0;
  virtual bool CloseRequested() const = 0;
};

// The window of the platform this program is built for; nullptr, with rError set, when it cannot be
// made (no display, no GL context of the version the renderer needs, shaders that do not build).
std::unique_ptr<GameWindow> OpenGameWindow(World& rWorld, const GameWindowConfig& rConfig, std::string& rError);

}  // namespace eng
