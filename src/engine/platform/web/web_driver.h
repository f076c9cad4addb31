// The browser frame driver: the page's canvas (#canvas) with a WebGL 2 context, the browser's frame
// callback as the clock, mouse and touch input, and the same renderer as the desktop (its shaders as
// GLSL ES 3.00). Each frame the browser calls back: the canvas's drawing buffer follows its CSS size
// times the device pixel ratio (page_policy.h) and is the World's screen size, the events that came
// since the last frame go to World::RunFrame(time since the last callback), then the World is drawn;
// the browser presents the buffer when the callback returns (frame step 8).
// Input: the mouse is pointer 0 (left button; moves and releases are heard on the whole document, so
// a drag that leaves the canvas still ends); each finger gets the lowest free pointer id, marked as a
// touch, and the page's own touch handling (scrolling, zoom, the mouse events browsers make up from
// touches) is turned off over the canvas. Positions are buffer pixels, origin bottom-left, y up. A
// touch the browser cancels (it took the gesture) lets go far off the screen, so it clicks nothing.
// Visibility: a hidden tab runs no frames (browsers stop calling back; the driver also skips any
// stray call) and the shown-changed handler hears hidden, then shown when it comes back; the hidden
// time is not a frame. Focus changes alone change nothing.
// The page is told about frames (Module.tailorPage.frameDone: the World's frame count, the frame's
// CPU milliseconds, draw calls, and the World's and the drawing's part of it, measured as the desktop
// window measures them: engine/frame_costs), which its loading screen, the tests and the frame-cost
// measurement read.
// Sound: while open, the page's Web Audio (web_audio.h) is the World's audio backend (engine/audio);
// browsers start a page's audio only from a tap, so every pointer down and up this driver hears is
// passed to it from inside the browser's event, and page visibility suspends and resumes it.
// One driver per page; the World must outlive it. Built only for the browser (emscripten).
#pragma once

#include <emscripten/html5.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_costs/frame_cost_meter.h"
#include "engine/input.h"
#include "engine/platform/game_window.h"
#include "engine/platform/web/page_policy.h"

namespace eng {

class Renderer;
class WebAudio;
class World;

class WebDriver final : public GameWindow {
 public:
  // The font the page ships in its data file (scripts/web makes it from the desktop's sans font).
  static constexpr const char* kShippedFont = "/fonts/ui.ttf";

  // nullptr, with rError set, when there is no #canvas, the browser gives no WebGL 2 context, or the
  // renderer's shaders do not build.
  static std::unique_ptr<WebDriver> Open(World& rWorld, const GameWindowConfig& rConfig, std::string& rError);
  ~WebDriver() override;
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  void SetShownChangedHandler(std::function<void(bool)> rHandler) override { mShownChanged = std::move(rHandler); }
  // Asks the browser for frames and returns; after the frame in which rStop() is true there are no
  // more, and rEnded() runs.
  void Run(std::function<bool()> rStop, std::function<void()> rEnded) override;
  bool FramesOutliveRun() const override { return true; }
  void Present() override;
  bool Screenshot(const std::filesystem::path& rFile, std::string& rError) override;
  // A page is closed by the browser, never by the game.
  bool CloseRequested() const override { return false; }
  // The page's sound, or nullptr when the browser has none or sound is off.
  WebAudio* GetAudio() { return mAudio.get(); }

 private:
  WebDriver(World& rWorld, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE rContext, std::unique_ptr<Renderer> rRenderer);

  static EM_BOOL OnAnimationFrame(double rTime, void* rSelf);
  static EM_BOOL OnMouse(int rType, const EmscriptenMouseEvent* rEvent, void* rSelf);
  static EM_BOOL OnTouch(int rType, const EmscriptenTouchEvent* rEvent, void* rSelf);
  static EM_BOOL OnVisibility(int rType, const EmscriptenVisibilityChangeEvent* rEvent, void* rSelf);

  // False once the run has ended.
  bool Frame(double rTime);
  void UpdateScreenSize();
  void Render();
  void SetVisible(bool rVisible);
  glm::vec2 FromClient(double rClientX, double rClientY) const;

  World& mWorld;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE mContext = 0;
  std::unique_ptr<Renderer> mRenderer;
  std::unique_ptr<WebAudio> mAudio;
  std::function<void(bool)> mShownChanged;
  std::function<bool()> mStop;
  std::function<void()> mEnded;
  std::vector<PointerEvent> mEvents;  // since the last frame
  web::FingerSlots mFingers;
  web::FrameClock mClock;
  web::BufferSize mBuffer;
  FrameCostMeter mCosts{1};  // each frame goes to the page, which keeps the latest
  // Set by the World's scene-loaded listener (shared with it, as the World keeps its listeners past
  // this driver's life): a frame that loaded a scene is not drawn, as in the desktop window, since it
  // would show the new scene before any of its objects had run a frame.
  std::shared_ptr<bool> mSceneLoaded = std::make_shared<bool>(false);
  double mCssWidth = 1.0;  // the canvas's size and place on the page, CSS pixels
  double mCssHeight = 1.0;
  double mCssLeft = 0.0;
  double mCssTop = 0.0;
  bool mVisible = true;
  bool mMouseDown = false;
  bool mRunning = false;
};

}  // namespace eng
