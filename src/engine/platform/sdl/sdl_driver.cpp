/*
 * Runs a World inside an SDL window: turns SDL's events into pointer events and visibility
 * changes, steps the World with the measured time, then draws and swaps. Open builds the parts in
 * the order they depend on each other (video, window, GL context, renderer, then sound), and the
 * destructor takes them down in reverse. Run repeats Frame, where pacing, event reading, the
 * World's step, drawing and swap share the clock values, the event list and the drawable size kept
 * in the driver. Present and Screenshot draw the World without stepping it.
 */
#include "engine/platform/sdl/sdl_driver.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/render/renderer.h"
#include "engine/world.h"

namespace eng {

// Owns the video subsystem as well as the window and its context, so it may be created only after
// SDL_InitSubSystem has succeeded. Either pointer may still be null when Open gives up halfway;
// the destructor releases what exists, context before window before subsystem.
struct SdlDriver::Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  ~Window() {
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// UpdateScreenSize reads the window and writes to the World, so both must be in place before the
// body runs. The listener captures the shared flag and not the driver, which may be gone when a
// later scene loads.
SdlDriver::SdlDriver(World& rWorld, std::unique_ptr<Window> rWindow, std::unique_ptr<Renderer> rRenderer)
    : mWorld(rWorld), mWindow(std::move(rWindow)), mRenderer(std::move(rRenderer)) {
  UpdateScreenSize();
  mLastCounter = SDL_GetPerformanceCounter();
  mWorld.AddSceneLoadedListener([loaded = mSceneLoaded](const std::string&) { *loaded = true; });
}

SdlDriver::~SdlDriver() {
  if (const char* file = std::getenv("TAILOR_FRAME_COSTS"); file != nullptr && *file != '\0') {
    std::string error;
    if (mCosts.WriteJsonLines(file, error)) {
      Log::Info(std::string("frame costs of the latest ") + std::to_string(mCosts.KeptCount()) + " frames written to " + file);
    } else {
      Log::Error("TAILOR_FRAME_COSTS: " + error);
    }
  }
  // The World holds a bare pointer to the mixer and outlives it, so the backend is detached before
  // the mixer is destroyed.
  if (mAudio) Audio::Of(mWorld).SetBackend(nullptr);
  mAudio.reset();
  // GL objects go while their context is still current.
  mRenderer.reset();
}

// Until the Window object exists, a failure after SDL has started must quit the subsystem by hand;
// from then on an early return leaves that to Window's destructor. A missing audio device is no
// failure: it is logged and the driver opens without a mixer.
std::unique_ptr<SdlDriver> SdlDriver::Open(World& rWorld, const SdlDriverConfig& rConfig, std::string& rError) {
  if (rConfig.width <= 0 || rConfig.height <= 0) {
    rError = "window size must be positive";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    rError = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drivers that draw nowhere; a game window nobody can see
  // would run until killed, so say so instead.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    rError = "there is no display to show the window on (video driver '" + driver + "'); use --headless";
    return nullptr;
  }
  auto window = std::make_unique<Window>();
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window->window = SDL_CreateWindow(rConfig.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, rConfig.width,
                                    rConfig.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window->window == nullptr) {
    rError = std::string("cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  window->context = SDL_GL_CreateContext(window->window);
  if (window->context == nullptr) {
    rError = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // Creating the context also made it current, which the swap interval, the glGetString calls and
  // the renderer below depend on.
  SDL_GL_SetSwapInterval(rConfig.vsync ? 1 : 0);
  Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::unique_ptr<Renderer> renderer = Renderer::Create(RendererConfig{rConfig.fontFile}, rError);
  if (!renderer) return nullptr;
  std::unique_ptr<SdlDriver> opened(new SdlDriver(rWorld, std::move(window), std::move(renderer)));
  if (rConfig.sound) {
    std::string audioError;
    opened->mAudio = SdlAudio::Open(audioError);
    if (opened->mAudio) {
      Audio::Of(rWorld).SetBackend(opened->mAudio.get());
    } else {
      Log::Info("sound: " + audioError + "; the game plays silently");
    }
  }
  return opened;
}

// The scale comes from the widths alone and serves both axes: 1280 points over 2560 pixels give 2.
// A width of zero points gives 1 instead of a division by zero.
void SdlDriver::UpdateScreenSize() {
  int pointsWidth = 0;
  int pointsHeight = 0;
  SDL_GetWindowSize(mWindow->window, &pointsWidth, &pointsHeight);
  SDL_GL_GetDrawableSize(mWindow->window, &mDrawableWidth, &mDrawableHeight);
  mPixelsPerPoint = pointsWidth > 0 ? static_cast<float>(mDrawableWidth) / static_cast<float>(pointsWidth) : 1.0f;
  mWorld.SetScreenSize({static_cast<float>(mDrawableWidth), static_cast<float>(mDrawableHeight)});
}

// The handler hears only real flips of visibility. Minimised, then hidden, then restored calls it
// once, with false, because the window is still hidden at the end; a later Shown calls it with
// true. The new state is stored first, so a handler that asks Visible() gets the current answer.
void SdlDriver::OnWindowEvent(EWindowEvent rEvent) {
  const bool wasVisible = mActivity.Visible();
  mActivity = ApplyWindowEvent(mActivity, rEvent);
  if (mActivity.Visible() == wasVisible) return;
  if (mActivity.Visible()) {
    // Back from hiding: the time spent hidden is not a frame, and pacing starts afresh.
    mLastCounter = SDL_GetPerformanceCounter();
    mDeadline = 0;
    UpdateScreenSize();
  }
  if (mShownChanged) mShownChanged(mActivity.Visible());
}

// Empties SDL's queue and appends pointer events to mEvents, which the caller clears. With
// rKeepPointer false only the pointer events are dropped: window events, F3 and the finger slots
// are handled as usual.
void SdlDriver::PumpEvents(bool rKeepPointer) {
  const auto fromPoints = [this](float rX, float rY) {
    // With 2 pixels per point and a drawable 1440 high, the mouse at (100, 50) becomes (200,
    // 1340).
    return glm::vec2(rX * mPixelsPerPoint, static_cast<float>(mDrawableHeight) - rY * mPixelsPerPoint);
  };
  // Touch positions come as fractions of the window.
  const auto fromFraction = [this](float rX, float rY) {
    return glm::vec2(rX * static_cast<float>(mDrawableWidth), (1.0f - rY) * static_cast<float>(mDrawableHeight));
  };
  // Finds the pointer id of a finger, or -1 when it has none and rClaim is false. A claim takes
  // the lowest free slot: with fingers on 0 and 1, lifting the first and adding another gives the
  // new one 0 while the second keeps 1. Slots are never erased, since that would renumber fingers
  // still down.
  const auto fingerSlot = [this](SDL_FingerID rFinger, bool rClaim) -> int {
    for (size_t slot = 0; slot < mFingers.size(); ++slot) {
      if (mFingers[slot] == rFinger) return static_cast<int>(slot);
    }
    if (!rClaim) return -1;
    auto free = std::find(mFingers.begin(), mFingers.end(), int64_t{-1});
    if (free == mFingers.end()) free = mFingers.insert(mFingers.end(), -1);
    *free = rFinger;
    return static_cast<int>(free - mFingers.begin());
  };
  const auto push = [&](EPointerEvent rKind, glm::vec2 rPosition, int rId, bool rTouch) {
    if (rKeepPointer) mEvents.push_back({rKind, rPosition, rId, rTouch});
  };

  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the only window normally brings a quit event too; the flag lets just the first
        // of the two be logged.
        if (!mCloseRequested) Log::Info("window: quit requested");
        mCloseRequested = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            if (!mCloseRequested) Log::Info("window: closed");
            mCloseRequested = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            UpdateScreenSize();
            break;
          case SDL_WINDOWEVENT_SHOWN: OnWindowEvent(EWindowEvent::Shown); break;
          case SDL_WINDOWEVENT_HIDDEN: OnWindowEvent(EWindowEvent::Hidden); break;
          case SDL_WINDOWEVENT_MINIMIZED: OnWindowEvent(EWindowEvent::Minimized); break;
          case SDL_WINDOWEVENT_RESTORED: OnWindowEvent(EWindowEvent::Restored); break;
          case SDL_WINDOWEVENT_MAXIMIZED: OnWindowEvent(EWindowEvent::Maximized); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: OnWindowEvent(EWindowEvent::FocusGained); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: OnWindowEvent(EWindowEvent::FocusLost); break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        // Key repeats are ignored, or holding F3 would make the overlay flicker.
        if (event.key.keysym.sym == SDLK_F3 && event.key.repeat == 0) mRenderer->SetOverlayVisible(!mRenderer->OverlayVisible());
        break;
      // Mouse events SDL makes up from touches are left out: the finger events carry them.
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
          push(event.type == SDL_MOUSEBUTTONDOWN ? EPointerEvent::Down : EPointerEvent::Up,
               fromPoints(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), 0, false);
        }
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
          // Sent whether or not a button is held, so the World also sees the mouse hover.
          push(EPointerEvent::Move, fromPoints(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)),
               0, false);
        }
        break;
      case SDL_FINGERDOWN: {
        const int id = fingerSlot(event.tfinger.fingerId, true);
        push(EPointerEvent::Down, fromFraction(event.tfinger.x, event.tfinger.y), id, true);
        break;
      }
      case SDL_FINGERMOTION: {
        const int id = fingerSlot(event.tfinger.fingerId, false);
        if (id >= 0) push(EPointerEvent::Move, fromFraction(event.tfinger.x, event.tfinger.y), id, true);
        break;
      }
      case SDL_FINGERUP: {
        const int id = fingerSlot(event.tfinger.fingerId, false);
        if (id >= 0) {
          push(EPointerEvent::Up, fromFraction(event.tfinger.x, event.tfinger.y), id, true);
          // The slot is freed even when the event itself was dropped; otherwise a finger lifted
          // during Present would keep its id taken.
          mFingers[static_cast<size_t>(id)] = -1;
        }
        break;
      }
      default:
        break;
    }
  }
}

// Draws but does not swap: Frame and Present swap afterwards, Screenshot does not.
void SdlDriver::Render() {
  SDL_GL_MakeCurrent(mWindow->window, mWindow->context);
  mRenderer->Draw(mWorld, mDrawableWidth, mDrawableHeight);
}

void SdlDriver::Frame() {
  // The wait for the target frame rate comes before a frame (and before its events are read, so
  // they are fresh) rather than after its present, so whoever asks between frames (the run's stop
  // test) hears of a presented frame at once.
  PaceFrame();
  mEvents.clear();
  PumpEvents(true);
  if (!mActivity.Visible()) {
    WaitWhileHidden();
    return;
  }
  // Measured from frame start to frame start, so the delta includes the pacing wait and the
  // previous swap.
  const uint64_t now = SDL_GetPerformanceCounter();
  const float delta = static_cast<float>(static_cast<double>(now - mLastCounter) /
                                         static_cast<double>(SDL_GetPerformanceFrequency()));
  mLastCounter = now;
  // Refreshed before the World runs, so its layout and the drawing that follows start from the
  // window's current size.
  UpdateScreenSize();
  *mSceneLoaded = false;
  mCosts.Start();
  mWorld.RunFrame(delta, mEvents);  // frame steps 1-7 (frame_loop.h)
  mCosts.WorldDone();
  if (*mSceneLoaded) {
    // Not drawn (see mSceneLoaded); the frame's own work is still counted.
    mCosts.Drawn();
    mCosts.Presented(mWorld.GetTime().frameCount, mWorld.GetTime().time, mWorld.ActiveSceneName());
    return;
  }
  Render();                         // frame step 8
  mCosts.Drawn();
  // Taken before the swap, which may block for the display, so the overlay's CPU time leaves out
  // that wait as well as the pacing wait.
  MeasureFrame(now, SDL_GetPerformanceCounter());
  SDL_GL_SwapWindow(mWindow->window);
  mCosts.Presented(mWorld.GetTime().frameCount, mWorld.GetTime().time, mWorld.ActiveSceneName());
}

void SdlDriver::WaitWhileHidden() {
  // Wakes for any event (shown again, quit) without taking it from the queue; the timeout only bounds
  // how long a quit request from elsewhere can wait.
  SDL_WaitEventTimeout(nullptr, 500);
}

void SdlDriver::PaceFrame() {
  const int target = mWorld.GetTime().targetFrameRate;
  if (target <= 0) {
    // Forgets the old deadline, so a cap set later starts afresh.
    mDeadline = 0;
    return;
  }
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  // With a billion ticks a second and a target of 60, the period is 16666666 ticks and a
  // millisecond is 1000000. Ten milliseconds before the deadline the plan sleeps 8, and the loop
  // below spins through the rest.
  const PacingPlan plan = PlanFrameWait(SDL_GetPerformanceCounter(), mDeadline, frequency / static_cast<uint64_t>(target), frequency / 1000);
  if (plan.sleepMilliseconds > 0) SDL_Delay(plan.sleepMilliseconds);
  while (SDL_GetPerformanceCounter() < plan.waitUntil) {
  }
  // Comes from the plan and not from the clock after waking, so a late wake-up does not shift the
  // following frames.
  mDeadline = plan.nextDeadline;
}

// Adds up frames until the window is full, then hands the averages to the renderer: 30 frames in
// 0.5 s with 0.12 s of work show as 60 frames per second and 4 ms. The next window opens where
// this one ended. A start of zero means no frame has been measured yet.
void SdlDriver::MeasureFrame(uint64_t rStart, uint64_t rWorkEnd) {
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  if (mMeterStart == 0) mMeterStart = rStart;
  ++mMeterFrames;
  mMeterCpu += static_cast<double>(rWorkEnd - rStart) / frequency;
  const double window = static_cast<double>(rWorkEnd - mMeterStart) / frequency;
  // Figures over half a second read steadily.
  if (window >= 0.5) {
    mRenderer->SetFrameTiming(static_cast<float>(mMeterFrames / window), static_cast<float>(mMeterCpu / mMeterFrames * 1000.0));
    mMeterStart = rWorkEnd;
    mMeterFrames = 0;
    mMeterCpu = 0.0;
  }
}

// Restarting the clock keeps the time before Run out of the first delta. Both conditions are
// tested before the first frame too, so no frame may run at all; an empty rStop means only closing
// ends the loop.
void SdlDriver::Run(const std::function<bool()>& rStop) {
  mLastCounter = SDL_GetPerformanceCounter();
  mDeadline = 0;
  while (!mCloseRequested && !(rStop && rStop())) Frame();
}

void SdlDriver::Run(std::function<bool()> rStop, std::function<void()> rEnded) {
  Run(rStop);
  if (rEnded) rEnded();
}

// Leaves pacing, the frame clock and the cost figures untouched.
void SdlDriver::Present() {
  PumpEvents(false);
  Render();
  SDL_GL_SwapWindow(mWindow->window);
}

// Reads no events, so the picture has the drawable size last recorded.
bool SdlDriver::Screenshot(const std::filesystem::path& rFile, std::string& rError) {
  Render();
  return mRenderer->WritePng(rFile, mDrawableWidth, mDrawableHeight, rError);
}

std::unique_ptr<GameWindow> OpenGameWindow(World& rWorld, const GameWindowConfig& rConfig, std::string& rError) {
  return SdlDriver::Open(rWorld, rConfig, rError);
}

}  // namespace eng
