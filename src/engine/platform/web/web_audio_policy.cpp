/*
 * Converts clip samples for the browser, books effect voices and tracks whether a pointer has
 * unlocked the audio. EffectVoices goes by booked times alone: a voice is free once its end is
 * reached, so the calls must share one clock.
 */
#include "engine/platform/web/web_audio_policy.h"

#include <algorithm>

namespace eng::web {

std::vector<float> PlanarFloats(std::span<const int16_t> rInterleaved, int rChannels) {
  const size_t channels = rChannels == 2 ? 2 : 1;
  const size_t frames = rInterleaved.size() / channels;
  std::vector<float> planes(frames * channels);
  // 32768, not 32767: -32768 lands exactly on -1 and every sample stays inside -1..1.
  constexpr float kScale = 1.0f / 32768.0f;
  for (size_t frame = 0; frame < frames; ++frame) {
    for (size_t channel = 0; channel < channels; ++channel) {
      // Two stereo frames L0 R0 L1 R1 become L0 L1 R0 R1: the right sample of frame 1 moves to 1 *
      // 2 + 1 = 3.
      planes[channel * frames + frame] = static_cast<float>(rInterleaved[frame * channels + channel]) * kScale;
    }
  }
  return planes;
}

int EffectVoices::Claim(double rNow, double rSeconds) {
  int chosen = -1;
  for (int voice = 0; voice < kEffectVoices; ++voice) {
    // An unused voice ends at -1, so it is free from time 0 on.
    if (mVoices[static_cast<size_t>(voice)].ends <= rNow) {
      chosen = voice;
      break;
    }
  }
  if (chosen < 0) {
    const auto oldest = std::min_element(mVoices.begin(), mVoices.end(),
                                         [](const Voice& rA, const Voice& rB) { return rA.started < rB.started; });
    chosen = static_cast<int>(oldest - mVoices.begin());
  }
  mVoices[static_cast<size_t>(chosen)] = {rNow, rNow + std::max(0.0, rSeconds)};
  return chosen;
}

void EffectVoices::Clear() { mVoices.fill(Voice{}); }

int EffectVoices::Sounding(double rNow) const {
  return static_cast<int>(std::count_if(mVoices.begin(), mVoices.end(), [rNow](const Voice& rVoice) { return rVoice.ends > rNow; }));
}

bool AudioGate::PointerDown() {
  if (mUnlocked) return false;
  mUnlocked = true;
  return true;
}

}  // namespace eng::web
