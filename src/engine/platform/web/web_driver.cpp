/*
 * Runs the game in a browser page: it opens a WebGL 2 context on the canvas, queues mouse and
 * touch input as pointer events and steps the world from animation frames. The event callbacks
 * fill mEvents; Frame hands that queue to the world, draws, and reports the costs to the page.
 * Drawing and pointer conversion share the canvas box and buffer size that UpdateScreenSize
 * stores. While the page is hidden the loop keeps its place but the world does not advance.
 */
#include "engine/platform/web/web_driver.h"

#include <emscripten.h>
#include <emscripten/html5_webgl.h>
#include <epoxy/gl.h>

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/platform/web/web_audio.h"
#include "engine/render/renderer.h"
#include "engine/world.h"

namespace eng {
namespace {

// A CSS selector. tailor_canvas_box finds the same element by its id, so the two must change
// together.
constexpr const char* kCanvas = "#canvas";
// Where a cancelled touch ends (the browser took the gesture, e.g. for a system swipe): far off the
// screen, so it lets go of what it held without clicking what lies under the finger.
constexpr glm::vec2 kNowhere{-1.0e6f, -1.0e6f};

// The canvas's box on the page (CSS pixels) and the device pixel ratio, read together so that a
// resize between two reads cannot mix old and new.
// clang-format off
EM_JS(void, tailor_canvas_box, (double* rOut), {
  const canvas = document.getElementById('canvas');
  const box = canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0, width: 1, height: 1 };
  HEAPF64[(rOut >> 3) + 0] = box.left;
  HEAPF64[(rOut >> 3) + 1] = box.top;
  HEAPF64[(rOut >> 3) + 2] = box.width;
  HEAPF64[(rOut >> 3) + 3] = box.height;
  HEAPF64[(rOut >> 3) + 4] = window.devicePixelRatio || 1;
});

EM_JS(void, tailor_frame_done, (double rFrame, double rCpuMilliseconds, int rDrawCalls, double rTime,
                               double rWorldMilliseconds, double rDrawMilliseconds), {
  if (Module.tailorPage) {
    Module.tailorPage.frameDone(rFrame, rCpuMilliseconds, rDrawCalls, rTime, rWorldMilliseconds, rDrawMilliseconds);
  }
});

EM_JS(void, tailor_run_ended, (), {
  if (Module.tailorPage) Module.tailorPage.runEnded();
});
// clang-format on

}  // namespace

WebDriver::WebDriver(World& rWorld, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE rContext, std::unique_ptr<Renderer> rRenderer)
    : mWorld(rWorld), mContext(rContext), mRenderer(std::move(rRenderer)) {
  // Comes before the listeners, so the first event is converted with the real canvas box and the
  // world has a screen size before its first frame.
  UpdateScreenSize();
  emscripten_set_mousedown_callback(kCanvas, this, true, &WebDriver::OnMouse);
  // Presses are taken on the canvas, but moves and releases on the whole document, so a drag that
  // ends outside the canvas still gets its release.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebDriver::OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebDriver::OnMouse);
  emscripten_set_touchstart_callback(kCanvas, this, true, &WebDriver::OnTouch);
  emscripten_set_touchmove_callback(kCanvas, this, true, &WebDriver::OnTouch);
  emscripten_set_touchend_callback(kCanvas, this, true, &WebDriver::OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, true, &WebDriver::OnTouch);
  emscripten_set_visibilitychange_callback(this, true, &WebDriver::OnVisibility);
  EmscriptenVisibilityChangeEvent visibility{};
  // The callback reports changes only, so a page that opens hidden has to be asked once here.
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) mVisible = !visibility.hidden;
  // The lambda captures a copy of the pointer, not this. Frame clears the flag before RunFrame and
  // reads it afterwards.
  mWorld.AddSceneLoadedListener([loaded = mSceneLoaded](const std::string&) { *loaded = true; });
}

WebDriver::~WebDriver() {
  // The callbacks hold this as a raw pointer, so they go first. The call removes all listeners
  // registered through Emscripten's HTML5 interface, not just the ones set by this driver.
  emscripten_html5_remove_all_event_listeners();
  // The audio system was given a raw pointer, so it is detached before the backend is destroyed.
  if (mAudio) Audio::Of(mWorld).SetBackend(nullptr);
  mAudio.reset();
  // GL objects go while their context is still current.
  emscripten_webgl_make_context_current(mContext);
  mRenderer.reset();
  emscripten_webgl_destroy_context(mContext);
}

std::unique_ptr<WebDriver> WebDriver::Open(World& rWorld, const GameWindowConfig& rConfig, std::string& rError) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;  // an opaque canvas: the page behind it never shows through
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;  // as the desktop window: no multisampling
  attributes.preserveDrawingBuffer = EM_FALSE;
  // A machine without a GPU draws in software; slow is better than no game.
  attributes.failIfMajorPerformanceCaveat = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  // A valid handle is positive; zero or a negative result code means failure.
  if (context <= 0) {
    rError = context == EMSCRIPTEN_RESULT_UNKNOWN_TARGET ? "the page has no canvas #canvas"
                                                         : "this browser gives the page no WebGL 2 context";
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  Log::Info(std::string("WebGL: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  RendererConfig rendererConfig;
  rendererConfig.fontFile = rConfig.fontFile.empty() ? std::filesystem::path(kShippedFont) : rConfig.fontFile;
  std::unique_ptr<Renderer> renderer = Renderer::Create(rendererConfig, rError);
  if (!renderer) {
    // No driver owns the context yet, so it is destroyed by hand. Once the driver is constructed,
    // its destructor does this.
    emscripten_webgl_destroy_context(context);
    return nullptr;
  }
  std::unique_ptr<WebDriver> opened(new WebDriver(rWorld, context, std::move(renderer)));
  // Sound is optional: a failure here is logged and leaves rError alone, and the driver still
  // opens with mAudio empty.
  if (rConfig.sound) {
    std::string audioError;
    opened->mAudio = WebAudio::Open(audioError);
    if (opened->mAudio) {
      // The audio gate starts out as visible, so a page opened in the background must say
      // otherwise before the backend is put to use.
      opened->mAudio->SetPageVisible(opened->mVisible);
      Audio::Of(rWorld).SetBackend(opened->mAudio.get());
    } else {
      Log::Info("sound: " + audioError + "; the game plays silently");
    }
  }
  return opened;
}

void WebDriver::UpdateScreenSize() {
  double box[5] = {0.0, 0.0, 1.0, 1.0, 1.0};
  tailor_canvas_box(box);
  mCssLeft = box[0];
  mCssTop = box[1];
  mCssWidth = box[2];
  mCssHeight = box[3];
  const web::BufferSize wanted = web::BufferForCss(mCssWidth, mCssHeight, box[4]);
  // Setting a canvas's size clears it, even when the size is the same, so it is done only on a
  // real change. A 390 x 844 box at ratio 3 wants 1170 x 2532.
  if (wanted.width != mBuffer.width || wanted.height != mBuffer.height) {
    emscripten_set_canvas_element_size(kCanvas, wanted.width, wanted.height);
    mBuffer = wanted;
  }
  mWorld.SetScreenSize({static_cast<float>(mBuffer.width), static_cast<float>(mBuffer.height)});
}

glm::vec2 WebDriver::FromClient(double rClientX, double rClientY) const {
  // Client coordinates count from the viewport, so the canvas corner is subtracted first: clientX
  // 120 with the canvas at 20 is 100 CSS pixels in.
  return web::CssToEngine(rClientX - mCssLeft, rClientY - mCssTop, mCssWidth, mCssHeight, mBuffer);
}

void WebDriver::Render() {
  emscripten_webgl_make_context_current(mContext);
  mRenderer->Draw(mWorld, mBuffer.width, mBuffer.height);
}

void WebDriver::Run(std::function<bool()> rStop, std::function<void()> rEnded) {
  mStop = std::move(rStop);
  mEnded = std::move(rEnded);
  // A call while the loop runs replaces the two callbacks but starts no second loop, which would
  // step the world twice per refresh.
  if (mRunning) return;
  mRunning = true;
  mClock.Restart();
  // Returns at once; the frames come later from the browser, which is why rStop and rEnded are
  // kept in members.
  emscripten_request_animation_frame_loop(&WebDriver::OnAnimationFrame, this);
}

bool WebDriver::Frame(double rTime) {
  if (!mVisible) {
    // A hidden page runs no frames; what was pressed meanwhile is not for the game.
    mEvents.clear();
    mClock.Restart();
    return true;
  }
  const double start = emscripten_get_now();
  const float delta = mClock.Tick(rTime);
  // The canvas is measured again before the world runs, so a resize or a new pixel ratio takes
  // effect in this same frame.
  UpdateScreenSize();
  std::vector<PointerEvent> events;
  // The swap leaves mEvents empty, so each queued event reaches the world once.
  events.swap(mEvents);
  *mSceneLoaded = false;
  mCosts.Start();
  mWorld.RunFrame(delta, events);  // frame steps 1-7 (frame_loop.h)
  mCosts.WorldDone();
  // Not drawn when it loaded a scene (see mSceneLoaded): the page keeps showing the frame before.
  if (!*mSceneLoaded) Render();    // frame step 8; the browser presents when this callback returns
  mCosts.Drawn();
  mCosts.Presented(mWorld.GetTime().frameCount, mWorld.GetTime().time, mWorld.ActiveSceneName());
  const FrameCost& cost = mCosts.Last();
  tailor_frame_done(static_cast<double>(mWorld.GetTime().frameCount), emscripten_get_now() - start,
                    mRenderer->LastStats().drawCalls, cost.time, cost.worldMs, cost.drawMs);
  // Asked after the frame is drawn and reported, so the last frame is complete. mRunning is
  // cleared before mEnded is called, and returning false ends the loop.
  if (mStop && mStop()) {
    mRunning = false;
    tailor_run_ended();
    if (mEnded) mEnded();
    return false;
  }
  return true;
}

EM_BOOL WebDriver::OnAnimationFrame(double rTime, void* rSelf) {
  return static_cast<WebDriver*>(rSelf)->Frame(rTime) ? EM_TRUE : EM_FALSE;
}

void WebDriver::Present() { Render(); }

bool WebDriver::Screenshot(const std::filesystem::path& rFile, std::string& rError) {
  // Drawn afresh because the context does not preserve its drawing buffer: once a frame was
  // presented, its pixels can no longer be relied on.
  Render();
  return mRenderer->WritePng(rFile, mBuffer.width, mBuffer.height, rError);
}

void WebDriver::SetVisible(bool rVisible) {
  // Repeated reports of the same state stop here, so the audio and mShownChanged hear of real
  // changes only.
  if (rVisible == mVisible) return;
  mVisible = rVisible;
  if (mVisible) mClock.Restart();  // the hidden time is not a frame
  if (mAudio) mAudio->SetPageVisible(mVisible);
  if (mShownChanged) mShownChanged(mVisible);
}

EM_BOOL WebDriver::OnMouse(int rType, const EmscriptenMouseEvent* rEvent, void* rSelf) {
  auto& self = *static_cast<WebDriver*>(rSelf);
  const glm::vec2 at = self.FromClient(static_cast<double>(rEvent->clientX), static_cast<double>(rEvent->clientY));
  switch (rType) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (rEvent->button != 0) return EM_FALSE;
      self.mMouseDown = true;
      if (self.mAudio) self.mAudio->Gesture(true);
      // The Move puts the pointer at the spot before the press arrives there. The mouse uses
      // pointer id 0.
      self.mEvents.push_back({EPointerEvent::Move, at, 0, false});
      self.mEvents.push_back({EPointerEvent::Down, at, 0, false});
      return EM_TRUE;  // no text selection or image drag starts on the canvas
    case EMSCRIPTEN_EVENT_MOUSEUP:
      // A release counts only when its press began on the canvas; clicks elsewhere on the page are
      // ignored.
      if (rEvent->button != 0 || !self.mMouseDown) return EM_FALSE;
      self.mMouseDown = false;
      if (self.mAudio) self.mAudio->Gesture(false);
      self.mEvents.push_back({EPointerEvent::Up, at, 0, false});
      return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE: {
      // Over the canvas, or anywhere while the button is held (a drag that left the canvas).
      const bool over = at.x >= 0.0f && at.y >= 0.0f && at.x < static_cast<float>(self.mBuffer.width) &&
                        at.y < static_cast<float>(self.mBuffer.height);
      if (over || self.mMouseDown) self.mEvents.push_back({EPointerEvent::Move, at, 0, false});
      return EM_FALSE;
    }
    default:
      return EM_FALSE;
  }
}

EM_BOOL WebDriver::OnTouch(int rType, const EmscriptenTouchEvent* rEvent, void* rSelf) {
  auto& self = *static_cast<WebDriver*>(rSelf);
  // A cancelled touch is no gesture for the audio. Gesture is called here, not from Frame, because
  // browsers allow audio to start only inside the event.
  if (self.mAudio && (rType == EMSCRIPTEN_EVENT_TOUCHSTART || rType == EMSCRIPTEN_EVENT_TOUCHEND)) {
    self.mAudio->Gesture(rType == EMSCRIPTEN_EVENT_TOUCHSTART);
  }
  for (int index = 0; index < rEvent->numTouches; ++index) {
    const EmscriptenTouchPoint& touch = rEvent->touches[index];
    // The list also holds fingers that are merely still down; only those this event is about are
    // handled.
    if (!touch.isChanged) continue;
    const glm::vec2 at = self.FromClient(static_cast<double>(touch.clientX), static_cast<double>(touch.clientY));
    switch (rType) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        self.mEvents.push_back({EPointerEvent::Down, at, self.mFingers.Claim(touch.identifier), true});
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        if (const int id = self.mFingers.Find(touch.identifier); id >= 0) {
          self.mEvents.push_back({EPointerEvent::Move, at, id, true});
        }
        break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
      case EMSCRIPTEN_EVENT_TOUCHCANCEL:
        // The id is free at once, while the Up still waits in the queue. With fingers 0 and 1
        // down, lifting 0 leaves the other as 1, and the next finger to land gets 0.
        if (const int id = self.mFingers.Release(touch.identifier); id >= 0) {
          self.mEvents.push_back({EPointerEvent::Up, rType == EMSCRIPTEN_EVENT_TOUCHEND ? at : kNowhere, id, true});
        }
        break;
      default:
        break;
    }
  }
  // Handled here: no scrolling, no zoom, no mouse events made up from the touch.
  return EM_TRUE;
}

EM_BOOL WebDriver::OnVisibility(int, const EmscriptenVisibilityChangeEvent* rEvent, void* rSelf) {
  static_cast<WebDriver*>(rSelf)->SetVisible(!rEvent->hidden);
  return EM_FALSE;
}

// Gives nullptr when the context or the renderer could not be made; missing sound does not count
// as failure.
std::unique_ptr<GameWindow> OpenGameWindow(World& rWorld, const GameWindowConfig& rConfig, std::string& rError) {
  return WebDriver::Open(rWorld, rConfig, rError);
}

}  // namespace eng
