// What the browser's sound does, as pure rules the web audio backend follows (and desktop tests check
// without a browser):
//   samples    a clip's 16-bit interleaved samples become one float plane per channel in -1..1, the
//              form the browser's audio buffers take.
//   voices     at most kEffectVoices effects sound at once; a new one takes a free voice (one whose
//              clip has ended), else the voice that started first makes way, as on the desktop mixer.
//   gate       browsers start a page's audio only from a tap: until the first pointer touches the
//              page the audio is locked, and effects asked for meanwhile are dropped (they would all
//              burst out at the first tap); the music is set up and starts with the first tap. A
//              hidden page's audio is suspended and comes back when the page shows again, once it
//              was unlocked. Muted: effects are not started and those sounding stop; the music goes
//              on silently, so unmuting brings it back where it is.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace eng::web {

// Planar floats: channel 0's frames, then channel 1's. rChannels is 1 or 2 (a clip's channel count).
std::vector<float> PlanarFloats(std::span<const int16_t> rInterleaved, int rChannels);

constexpr int kEffectVoices = 8;

class EffectVoices {
 public:
  // The voice for an effect of rSeconds starting at rNow (seconds of the audio clock). The voice may
  // still sound (the oldest, when every voice is busy): its clip stops before the new one starts.
  int Claim(double rNow, double rSeconds);
  // Every voice is free (muting stopped the effects).
  void Clear();
  // Voices whose clip has not ended at rNow.
  int Sounding(double rNow) const;

 private:
  struct Voice {
    double started = -1.0;
    double ends = -1.0;  // < 0: never used
  };
  std::array<Voice, kEffectVoices> mVoices{};
};

class AudioGate {
 public:
  // A pointer went down on the page: the audio unlocks (only the first time changes anything).
  // True when this call unlocked it, so the caller resumes the browser's audio from inside the event.
  bool PointerDown();
  void SetVisible(bool rVisible) { mVisible = rVisible; }
  void SetMuted(bool rMuted) { mMuted = rMuted; }

  bool Unlocked() const { return mUnlocked; }
  bool Muted() const { return mMuted; }
  // Whether the browser's audio should run now.
  bool ShouldRun() const { return mUnlocked && mVisible; }
  // Whether an effect asked for now is started.
  bool EffectPlays() const { return ShouldRun() && !mMuted; }

 private:
  bool mUnlocked = false;
  bool mVisible = true;
  bool mMuted = false;
};

}  // namespace eng::web
