// Sound: WAV decoding and its refusals, the audio system's cues as traced and as a backend hears
// them, muting at once (music too), names that load nothing, and the game's shipped sounds.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_clip.h"
#include "engine/trace.h"
#include "world_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// A WAV file in memory: "fmt " then "data", each field settable so a case can break one.
struct WavLayout {
  // The defaults agree with each other: 1 channel of 16-bit samples gives a blockAlign of 2. A
  // case that changes channels or bits must change blockAlign too, unless the mismatch is the
  // point.
  uint16_t encoding = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint16_t blockAlign = 2;
  std::vector<int16_t> samples = {0, 1000, -1000, 0};
  bool withFormat = true;
  // Changes the stated size alone; the bytes written stay the same, so the chunk can claim more
  // than the file holds.
  int dataSizeBias = 0;  // added to the data chunk's stated size
  // Below 16 the header states less, but the 16 bytes of fields are still written; above 16 the
  // rest is filled with zeros.
  uint32_t formatSize = 16;
};

// WAV numbers are little-endian, so the low byte goes first whatever the host's byte order.
void Put16(std::vector<uint8_t>& rOut, uint16_t rValue) {
  rOut.push_back(static_cast<uint8_t>(rValue & 0xFF));
  rOut.push_back(static_cast<uint8_t>(rValue >> 8));
}
// The cast keeps the low 8 bits after each shift: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(std::vector<uint8_t>& rOut, uint32_t rValue) {
  for (int shift = 0; shift < 32; shift += 8) rOut.push_back(static_cast<uint8_t>(rValue >> shift));
}
// Copies exactly four characters, so a shorter name carries its own padding, as "fmt " does with
// its trailing space.
void PutTag(std::vector<uint8_t>& rOut, const char* rTag) { rOut.insert(rOut.end(), rTag, rTag + 4); }

// Builds everything after the RIFF size first, because that size has to count it. The default
// layout gives 4 (WAVE) + 24 (fmt) + 12 (LIST) + 16 (data) = 56 bytes, in a file of 64.
std::vector<uint8_t> MakeWav(const WavLayout& rWav) {
  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  if (rWav.withFormat) {
    PutTag(body, "fmt ");
    Put32(body, rWav.formatSize);
    Put16(body, rWav.encoding);
    Put16(body, rWav.channels);
    Put32(body, rWav.rate);
    // Bytes per second: 44100 * 2 = 88200 for the defaults.
    Put32(body, rWav.rate * rWav.blockAlign);
    Put16(body, rWav.blockAlign);
    Put16(body, rWav.bits);
    for (uint32_t i = 16; i < rWav.formatSize; ++i) body.push_back(0);
  }
  // An unknown chunk of odd size (padded) before the samples, as some editors write.
  PutTag(body, "LIST");
  // States 3 bytes while 4 follow: RIFF chunks start on even offsets and the pad byte is not
  // counted. A reader that skips just 3 would look for "data" one byte early.
  Put32(body, 3);
  body.insert(body.end(), {'a', 'b', 'c', 0});
  PutTag(body, "data");
  // The sum is done in signed int so that a negative bias would work too. Four samples with a bias
  // of 100 state 108 bytes.
  Put32(body, static_cast<uint32_t>(static_cast<int>(rWav.samples.size() * 2) + rWav.dataSizeBias));
  for (int16_t sample : rWav.samples) Put16(body, static_cast<uint16_t>(sample));
  std::vector<uint8_t> file;
  PutTag(file, "RIFF");
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(SoundClip, DecodesMonoAndStereoPcm) {
  std::string error;
  auto mono = eng::DecodeWav(MakeWav({}), "Sounds/Mono", error);
  ASSERT_NE(mono, nullptr) << error;
  EXPECT_EQ(mono->Rate(), 44100);
  EXPECT_EQ(mono->Channels(), 1);
  // -1000 is stored as the bytes 18 FC, so this also proves that the sign survives the round trip.
  EXPECT_EQ(std::vector<int16_t>(mono->Samples().begin(), mono->Samples().end()), (std::vector<int16_t>{0, 1000, -1000, 0}));
  WavLayout stereo;
  stereo.channels = 2;
  stereo.blockAlign = 4;
  stereo.rate = 22050;
  auto two = eng::DecodeWav(MakeWav(stereo), "Sounds/Stereo", error);
  ASSERT_NE(two, nullptr) << error;
  // Four interleaved samples in two channels make 2 frames; the duration is counted in frames, so
  // it is not 4 / 22050.
  EXPECT_EQ(two->Frames(), 2);
  EXPECT_DOUBLE_EQ(two->Seconds(), 2.0 / 22050.0);
}

// One broken file and the exact message it must give. The name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct BadWav {
  const char* name;
  WavLayout wav;
  const char* error;
};

// googletest finds this by argument-dependent lookup, so it must stay in BadWav's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const BadWav& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class SoundClipRefused : public ::testing::TestWithParam<BadWav> {};

TEST_P(SoundClipRefused, SaysWhy) {
  std::string error;
  EXPECT_EQ(eng::DecodeWav(MakeWav(GetParam().wav), "Sounds/Bad", error), nullptr);
  EXPECT_EQ(error, GetParam().error);
}

// Starts from the valid defaults, so whatever rChange sets is the sole reason for a refusal. The
// lambdas must capture nothing to convert to this function pointer.
WavLayout With(void (*rChange)(WavLayout&)) {
  WavLayout wav;
  rChange(wav);
  return wav;
}

// Each case keeps its other fields consistent so that the intended check is the one that fires.
// ThreeChannels has a block of 6 and three samples, one whole frame, leaving the channel count as
// the fault. HalfAFrame has 3 * 2 = 6 bytes against 4-byte frames, one and a half. NoSamples needs
// its own refusal, since 0 is a multiple of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundClipRefused,
    ::testing::Values(
        BadWav{"FloatSamples", With([](WavLayout& r) { r.encoding = 3; }), "encoding 3 is not uncompressed PCM (1)"},
        BadWav{"EightBit", With([](WavLayout& r) { r.bits = 8; r.blockAlign = 1; }), "8-bit samples; only 16-bit samples are read"},
        BadWav{"ThreeChannels", With([](WavLayout& r) { r.channels = 3; r.blockAlign = 6; r.samples = {1, 2, 3}; }),
               "3 channels; only 1 or 2 are read"},
        BadWav{"RateTooLow", With([](WavLayout& r) { r.rate = 4000; }), "a rate of 4000 samples a second lies outside 8000..192000"},
        BadWav{"BlockSizeWrong", With([](WavLayout& r) { r.blockAlign = 3; }), "a block size of 3 bytes does not fit 16-bit samples"},
        BadWav{"NoFormat", With([](WavLayout& r) { r.withFormat = false; }), "no \"fmt \" chunk before the samples"},
        BadWav{"ShortFormat", With([](WavLayout& r) { r.formatSize = 12; }), "the \"fmt \" chunk is 12 bytes, too short"},
        BadWav{"DataClaimsMoreThanTheFile", With([](WavLayout& r) { r.dataSizeBias = 100; }),
               "chunk 'data' claims 108 bytes but the file ends after 8"},
        BadWav{"HalfAFrame", With([](WavLayout& r) { r.channels = 2; r.blockAlign = 4; r.samples = {1, 2, 3}; }),
               "the data chunk holds 6 bytes, not a whole number of 4-byte frames (or none)"},
        BadWav{"NoSamples", With([](WavLayout& r) { r.samples = {}; }), "the data chunk holds 0 bytes, not a whole number of 2-byte frames (or none)"}),
    [](const ::testing::TestParamInfo<BadWav>& rInfo) { return std::string(rInfo.param.name); });

TEST(SoundClip, RefusesWhatIsNoWav) {
  std::string error;
  // Twelve bytes, as long as the RIFF tag, size and WAVE tag together, so the tags are wrong and
  // not the length.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  EXPECT_EQ(eng::DecodeWav(png, "Sounds/Png", error), nullptr);
  EXPECT_EQ(error, "not a WAV file (no RIFF/WAVE header)");
}

// A backend that writes down what it is asked, in order.
class RecordingBackend final : public eng::AudioBackend {
 public:
  // Records the clip's path, which has the "Sounds/" prefix and no extension, unlike the cue name
  // in the trace.
  void PlayEffect(const std::shared_ptr<const eng::SoundClip>& rClip) override { calls.push_back("effect " + rClip->Path()); }
  void PlayMusic(const std::shared_ptr<const eng::SoundClip>& rClip) override { calls.push_back("music " + rClip->Path()); }
  void StopMusic() override { calls.push_back("stop music"); }
  void SetMuted(bool rMuted) override { calls.push_back(rMuted ? "mute" : "unmute"); }
  std::vector<std::string> calls;
};

// Each test gets a temporary folder with three small sounds, a store reading from it and a
// listener collecting "sound" events. The backend is not attached here, so a test decides when, or
// whether, the audio system gets one.
class AudioTest : public WorldTest {
 protected:
  AudioTest() {
    // Runs again for each test in the process, so registering must be repeatable.
    eng::RegisterAudioAssets();
    fs::create_directories(mFolder / "Sounds" / "Music");
    for (const char* name : {"Sounds/Coin.wav", "Sounds/Button.wav", "Sounds/Music/Loop.wav"}) {
      const std::vector<uint8_t> bytes = MakeWav({});
      // The temporary stream closes at the end of this statement, so the bytes are on disk before
      // a test loads the file.
      std::ofstream(mFolder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The listener captures this, so it must be removed before the fixture goes away; mToken is
    // kept for that.
    mToken = eng::Trace::AddListener([this](std::string_view rEvent, const nlohmann::json& rFields) {
      if (rEvent == "sound") cues.push_back(rFields);
    });
    audio.SetClipSource(&store);
  }
  // The audio system is held by reference, while store and backend are members about to be
  // destroyed, so its pointers to them are cleared first. The error_code overload keeps a failed
  // removal from throwing out of the destructor.
  ~AudioTest() override {
    audio.SetClipSource(nullptr);
    audio.SetBackend(nullptr);
    eng::Trace::RemoveListener(mToken);
    std::error_code error;
    fs::remove_all(mFolder, error);
  }
  static fs::path MakeFolder() {
    // The process id keeps test processes running in parallel out of each other's folders.
    const fs::path folder = fs::path(::testing::TempDir()) / ("tailor_audio_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
  }

  // Must stay above store, whose initializer reads it; members are initialized in order of
  // declaration.
  fs::path mFolder = MakeFolder();
  eng::ResourcesStore store{world, mFolder};
  eng::Audio& audio = eng::Audio::Of(world);
  RecordingBackend backend;
  std::vector<nlohmann::json> cues;

 private:
  int mToken = 0;
};

using Json = nlohmann::json;

TEST_F(AudioTest, CuesAreTracedAndReachTheBackend) {
  audio.SetBackend(&backend);
  EXPECT_TRUE(audio.PlaySound("Coin"));
  EXPECT_TRUE(audio.PlayMusic("Music/Loop"));
  EXPECT_EQ(cues, (std::vector<Json>{{{"name", "Coin"}, {"music", false}}, {{"name", "Music/Loop"}, {"music", true}}}));
  // The leading "unmute" comes from SetBackend, which passes on the current mute state before any
  // cue.
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"unmute", "effect Sounds/Coin", "music Sounds/Music/Loop"}));
  EXPECT_EQ(audio.Music(), "Music/Loop");
  audio.StopMusic();
  EXPECT_EQ(backend.calls.back(), "stop music");
  EXPECT_EQ(audio.Music(), "");
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(AudioTest, HeadlessWithoutABackendStillTracesEveryCue) {
  EXPECT_TRUE(audio.PlaySound("Button"));
  EXPECT_TRUE(audio.PlaySound("Button"));
  // Two equal cues stay two events; repeats are not merged.
  EXPECT_EQ(cues, (std::vector<Json>{{{"name", "Button"}, {"music", false}}, {{"name", "Button"}, {"music", false}}}));
}

TEST_F(AudioTest, MutingSilencesAtOnceAndUnmutingBringsTheMusicBack) {
  audio.SetBackend(&backend);
  ASSERT_TRUE(audio.PlayMusic("Music/Loop"));
  // Drops the "unmute" and the first music cue, so what follows shows the effect of muting alone.
  backend.calls.clear();
  cues.clear();

  audio.SetMuted(true);  // no frame runs: the backend hears it in the same call
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"mute"}));
  EXPECT_FALSE(audio.PlaySound("Coin"));
  EXPECT_TRUE(cues.empty());  // nothing heard, nothing traced
  EXPECT_EQ(backend.calls.size(), 1u);

  audio.SetMuted(false);
  // No second "music" call: muting did not stop the track at the backend, so unmuting has no need
  // to start it. The trace still gets a new music cue.
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"mute", "unmute"}));
  EXPECT_EQ(cues, (std::vector<Json>{{{"name", "Music/Loop"}, {"music", true}}}));  // heard again
  EXPECT_TRUE(audio.PlaySound("Coin"));
  EXPECT_EQ(backend.calls.back(), "effect Sounds/Coin");
}

TEST_F(AudioTest, MusicStartedWhileMutedIsHeardOnlyWhenUnmuted) {
  audio.SetMuted(true);
  // Music is accepted while muted and returns true, whereas PlaySound returns false: an effect is
  // dropped, a track is remembered.
  ASSERT_TRUE(audio.PlayMusic("Music/Loop"));
  EXPECT_TRUE(cues.empty());
  // A backend that arrives later (the window opening) learns the mute and the music at once.
  audio.SetBackend(&backend);
  // The mute comes before the music, so the track does not sound for a moment first.
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"mute", "music Sounds/Music/Loop"}));
  audio.SetMuted(false);
  EXPECT_EQ(cues, (std::vector<Json>{{{"name", "Music/Loop"}, {"music", true}}}));
}

TEST_F(AudioTest, AMissingSoundIsReportedOnceAndNeverPlays) {
  audio.SetBackend(&backend);
  // Each call fails, but the same missing name is logged once.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(audio.PlaySound("Nope"));
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_EQ(log.Lines().back().message, mFolder.filename().string() + "/Sounds/Nope.wav: no such sound");
  // Reported while muted too: a wrong name shows whatever the setting.
  audio.SetMuted(true);
  EXPECT_FALSE(audio.PlaySound("Missing"));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 2);
  EXPECT_FALSE(audio.PlaySound(""));
  EXPECT_EQ(log.Lines().back().message, "sound '': a cue needs a name (e.g. \"Coin\" for Sounds/Coin.wav)");
  EXPECT_FALSE(audio.PlaySound("../Escape"));
  // Nope, Missing, the empty name and the path leading out of the folder: one error each.
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 4);
  EXPECT_TRUE(cues.empty());
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"unmute", "mute"}));
}

// The cues the game's sound tool makes, all loading as the tool promises: 16-bit, 44.1 kHz, mono.
TEST(ShippedSounds, EveryCueLoads) {
  eng::RegisterAudioAssets();
  eng::LogCapture log;
  eng::World world;
  eng::ResourcesStore store(world, TAILOR_ASSETS_DIR);
  // Listed by hand, so a new cue must be added here to be covered.
  for (const char* name : {"Button", "Unroll", "Settle", "RollBack", "Finish", "Coin", "HighlightTick", "Unlock", "Music/Loop"}) {
    SCOPED_TRACE(name);
    auto clip = store.LoadAsset<eng::SoundClip>(std::string("Sounds/") + name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Rate(), 44100);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_GT(clip->Frames(), 0);
  }
  // The loop above has already loaded this path and would have ended the test on null.
  auto loop = store.LoadAsset<eng::SoundClip>("Sounds/Music/Loop");
  // 24 s at 44100 Hz is 1058400 frames. One frame lasts about 2.3e-5 s, far above the tolerance,
  // so the loop's length must be exact to the frame.
  EXPECT_NEAR(loop->Seconds(), 24.0, 1e-9);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

}  // namespace
}  // namespace enginetest
