// The browser's sound rules as pure functions (the web audio backend follows them; its own build runs
// only in a browser): clip samples as the browser's float planes, the eight effect voices and who
// makes way, and when the page's audio may run and an effect may start.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/web/web_audio_policy.h"

namespace {

using eng::web::AudioGate;
using eng::web::EffectVoices;
using eng::web::kEffectVoices;
using eng::web::PlanarFloats;

TEST(WebAudioPolicy, SamplesBecomeOneFloatPlanePerChannel) {
  struct Case {
    const char* name;
    std::vector<int16_t> interleaved;
    int channels;
    std::vector<float> planes;
  };
  const std::vector<Case> cases = {
      {"mono keeps its order", {0, 16384, -16384}, 1, {0.0f, 0.5f, -0.5f}},
      {"stereo splits left then right", {8192, -4096, 16384, 24576}, 2, {0.25f, 0.5f, -0.125f, 0.75f}},
      {"the extremes stay inside -1..1", {-32768, 32767}, 1, {-1.0f, 32767.0f / 32768.0f}},
      {"a stereo clip's stray half frame is left out", {8192, 16384, 4096}, 2, {0.25f, 0.5f}},
      {"no samples, no planes", {}, 2, {}},
  };
  for (const Case& c : cases) {
    const std::vector<float> planes = PlanarFloats(c.interleaved, c.channels);
    ASSERT_EQ(planes.size(), c.planes.size()) << c.name;
    for (size_t i = 0; i < planes.size(); ++i) EXPECT_FLOAT_EQ(planes[i], c.planes[i]) << c.name << " at " << i;
  }
}

TEST(WebAudioPolicy, AnEffectTakesAFreeVoiceElseTheOldestMakesWay) {
  EffectVoices voices;
  // Eight long effects, started a tenth of a second apart, fill every voice.
  std::vector<int> taken;
  for (int i = 0; i < kEffectVoices; ++i) taken.push_back(voices.Claim(0.1 * i, 5.0));
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(voices.Sounding(1.0), kEffectVoices);
  // A ninth: the one that started first (voice 0, at 0 s) makes way, then the next oldest.
  EXPECT_EQ(voices.Claim(1.0, 5.0), 0);
  EXPECT_EQ(voices.Claim(1.1, 5.0), 1);
  EXPECT_EQ(voices.Sounding(1.1), kEffectVoices);
  // Once voice 2's clip (0.2 s + 5 s) has ended it is free, and it is taken before any busy one.
  EXPECT_EQ(voices.Sounding(5.25), kEffectVoices - 1);
  EXPECT_EQ(voices.Claim(5.25, 0.1), 2);
  // Muting stops every effect: all voices are free again, from the first.
  voices.Clear();
  EXPECT_EQ(voices.Sounding(5.3), 0);
  EXPECT_EQ(voices.Claim(5.3, 1.0), 0);
  EXPECT_EQ(voices.Claim(5.3, 1.0), 1);
}

TEST(WebAudioPolicy, AudioRunsOnlyAfterATapWhileShownAndEffectsAlsoNeedTheSoundOn) {
  struct Case {
    const char* name;
    bool tapped, visible, muted;
    bool runs, effectPlays;
  };
  const std::vector<Case> cases = {
      {"before the first tap nothing runs", false, true, false, false, false},
      {"tapped, shown, sound on: all plays", true, true, false, true, true},
      {"tapped but hidden: suspended", true, false, false, false, false},
      {"sound off: the music runs silently, no effects start", true, true, true, true, false},
      {"hidden before any tap", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    AudioGate gate;
    gate.SetVisible(c.visible);
    gate.SetMuted(c.muted);
    if (c.tapped) {
      EXPECT_TRUE(gate.PointerDown()) << c.name << ": the first tap unlocks";
    }
    EXPECT_EQ(gate.ShouldRun(), c.runs) << c.name;
    EXPECT_EQ(gate.EffectPlays(), c.effectPlays) << c.name;
  }
  // Only the first tap unlocks; later ones change nothing, and hiding does not lock it again.
  AudioGate gate;
  EXPECT_TRUE(gate.PointerDown());
  EXPECT_FALSE(gate.PointerDown());
  gate.SetVisible(false);
  gate.SetVisible(true);
  EXPECT_TRUE(gate.Unlocked());
  EXPECT_TRUE(gate.ShouldRun());
}

}  // namespace
