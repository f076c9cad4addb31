/*
 * Keeps one process-wide record of initialisation, visibility and activation count, and forwards
 * visibility changes to the callback given at Init.
 */
#include "sdk/social.h"

#include <utility>

#include "engine/log.h"

namespace sdk {

Social& Social::Instance() {
  static Social instance;
  return instance;
}

void Social::Init(InitFinished rFinished, ShownChanged rShownChanged) {
  // Both members are set before rFinished runs, so that callback can already call ActivateApp or
  // NotifyShown.
  mShownChanged = std::move(rShownChanged);
  mInitialized = true;
  if (rFinished) rFinished();
}

void Social::ClearCallbacks() { mShownChanged = nullptr; }

void Social::ActivateApp() {
  if (!mInitialized) {
    eng::Log::Error("social: ActivateApp before Init; the activation is not recorded");
    return;
  }
  ++mActivations;
}

void Social::NotifyShown(bool rShown) {
  if (rShown == mShown) return;
  // Stored even before Init, so IsShown stays right although that change is not reported later.
  mShown = rShown;
  // Copied so that a callback which re-initialises (replacing itself) finishes safely.
  if (mInitialized && mShownChanged) {
    const ShownChanged callback = mShownChanged;
    callback(rShown);
  }
}

}  // namespace sdk
