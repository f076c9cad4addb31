// The window frame driver: an SDL window (resizable, high-DPI aware) with an OpenGL 3.3 core context,
// the real clock, mouse and touch input, and the renderer. Each frame: window events -> pointer events
// (engine pixels: the drawable's pixels, origin bottom-left, y up; the mouse is pointer 0, a finger
// gets the lowest id no other finger holds, so the first finger is 0 too), World::RunFrame(real delta; the World clamps long frames), then render and present
// (frame step 8). A World target frame rate > 0 caps the loop with a steady deadline; otherwise it
// follows the display (window_policy.h).
// Visibility (window_policy.h): a shown, not minimised window runs and draws, focused or not; a hidden
// or minimised one runs no frames, draws nothing and sleeps until the next window event. Changes of
// visibility reach the shown-changed handler (the app forwards them to the social SDK, and the game
// pauses its time; the engine knows nothing of that layer); focus changes alone do not.
// The window's drawable size in pixels (twice its size in points on a high-DPI screen) is the World's
// screen size, kept up to date on every resize, so the picture keeps its aspect. F3 shows or hides the
// frame-time overlay (frames per second, CPU milliseconds of a frame, draw calls). One driver at a
// time; it owns SDL's video subsystem for its lifetime and the World must outlive it. As the app's
// GameWindow (game_window.h) its frames run inside Run.
// Sound: while open, the driver's mixer (sdl_audio.h) is the World's audio backend (engine/audio).
// Frame costs (engine/frame_costs): each frame's World work, drawing and swap are measured as the
// browser page measures them; with TAILOR_FRAME_COSTS=FILE in the environment the latest frames'
// costs are written to FILE as JSON lines when the window closes (scripts/web --measure reads them).
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_costs/frame_cost_meter.h"
#include "engine/input.h"
#include "engine/platform/game_window.h"
#include "engine/platform/sdl/window_policy.h"

namespace eng {

class Renderer;
class SdlAudio;
class World;

// Width and height are the window's size in screen points; an empty font file is the system's sans font.
using SdlDriverConfig = GameWindowConfig;

class SdlDriver final : public GameWindow {
 public:
  // nullptr, with rError set, when SDL, the window, the GL 3.3 core context or the renderer fail.
  static std::unique_ptr<SdlDriver> Open(World& rWorld, const SdlDriverConfig& rConfig, std::string& rError);
  ~SdlDriver() override;
  SdlDriver(const SdlDriver&) = delete;
  SdlDriver& operator=(const SdlDriver&) = delete;

  void SetShownChangedHandler(std::function<void(bool)> rHandler) override { mShownChanged = std::move(rHandler); }

  // One real-clock frame: the frame-rate cap, events, World::RunFrame, render, present. A frame that
  // ended by loading a scene is not drawn: its picture would show the new scene before any of its
  // objects had their first frame (the previous picture stays up one frame longer instead).
  void Frame();
  // Frames until the window is closed or rStop() says so (checked after every frame).
  void Run(const std::function<bool()>& rStop);
  // The same, then rEnded() before returning.
  void Run(std::function<bool()> rStop, std::function<void()> rEnded) override;
  bool FramesOutliveRun() const override { return false; }

  // For frames someone else runs (a script's fixed steps): handles window events but drops pointer
  // input, then renders the World as it stands and presents it.
  void Present() override;
  // Renders the World as it stands and writes the picture as a PNG of the drawable's size.
  bool Screenshot(const std::filesystem::path& rFile, std::string& rError) override;

  bool CloseRequested() const override { return mCloseRequested; }
  bool Visible() const { return mActivity.Visible(); }
  Renderer& GetRenderer() { return *mRenderer; }
  // The mixer playing the World's sounds, or nullptr when there is no audio device or sound is off.
  SdlAudio* GetAudio() { return mAudio.get(); }

 private:
  struct Window;
  SdlDriver(World& rWorld, std::unique_ptr<Window> rWindow, std::unique_ptr<Renderer> rRenderer);

  void PumpEvents(bool rKeepPointer);
  void UpdateScreenSize();
  void OnWindowEvent(EWindowEvent rEvent);
  void Render();
  // While hidden: sleeps until a window event arrives (or a while has passed, to check for a quit).
  void WaitWhileHidden();
  void PaceFrame();
  void MeasureFrame(uint64_t rStart, uint64_t rWorkEnd);

  World& mWorld;
  std::unique_ptr<Window> mWindow;
  std::unique_ptr<Renderer> mRenderer;
  std::unique_ptr<SdlAudio> mAudio;
  std::function<void(bool)> mShownChanged;
  std::vector<PointerEvent> mEvents;
  std::vector<int64_t> mFingers;  // SDL finger id per pointer id; -1 marks a free slot
  int mDrawableWidth = 0;
  int mDrawableHeight = 0;
  float mPixelsPerPoint = 1.0f;  // drawable pixels per window point (high-DPI screens: 2)
  bool mCloseRequested = false;
  WindowActivity mActivity;
  uint64_t mLastCounter = 0;
  // Set by the World's scene-loaded listener; shared with it, as the World keeps its listeners
  // past this driver's life.
  std::shared_ptr<bool> mSceneLoaded = std::make_shared<bool>(false);
  uint64_t mDeadline = 0;        // when the next frame may start (0: at once)
  uint64_t mMeterStart = 0;      // the frame-rate meter's window
  int mMeterFrames = 0;
  double mMeterCpu = 0.0;
  FrameCostMeter mCosts;
};

}  // namespace eng
