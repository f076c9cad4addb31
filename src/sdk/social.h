// Social: the platform's app-level services the game starts with — an initialisation that reports
// when it is finished, whether the app is shown or hidden (hidden or minimised; a window that only lost
// focus stays shown), and an app-activation event. On the desktop nothing needs to connect: Init
// finishes at once and calls its finished callback before it returns, so start-up does not wait a frame.
// Shown-or-hidden is fed by the platform: the window backend calls NotifyShown when its window becomes
// visible or stops being visible; a headless run calls it from the script commands `hide` and `show`.
// Only changes reach the callback (a minimise followed by a focus loss is one "hidden"). The app
// starts shown. The SDK never touches the World: the game's start-up component decides what hidden
// means (it pauses the game's time). The callbacks are held until replaced or cleared; an owner that
// dies first clears them. Main thread only.
#pragma once

#include <functional>

namespace sdk {

class Social {
 public:
  using InitFinished = std::function<void()>;
  using ShownChanged = std::function<void(bool rShown)>;

  // The instance the game and the platform share.
  static Social& Instance();

  Social() = default;
  Social(const Social&) = delete;
  Social& operator=(const Social&) = delete;

  bool IsInitialized() const { return mInitialized; }
  // Sets the callbacks and initialises; rFinished runs before Init returns (desktop). A second Init
  // replaces the callbacks and runs the new rFinished at once, as the platform is ready already.
  void Init(InitFinished rFinished, ShownChanged rShownChanged);
  // Drops both callbacks (their owner is going away); the SDK stays initialised.
  void ClearCallbacks();

  // The game reports that the app came to the foreground for a session. Before Init it is an error.
  void ActivateApp();
  int ActivationCount() const { return mActivations; }

  // From the platform: the app became shown (true) or hidden (false).
  void NotifyShown(bool rShown);
  bool IsShown() const { return mShown; }

 private:
  ShownChanged mShownChanged;
  bool mInitialized = false;
  bool mShown = true;
  int mActivations = 0;
};

}  // namespace sdk
