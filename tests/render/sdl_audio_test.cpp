// The window backend's mixer on SDL's dummy audio device (it consumes the mix in real time, so the
// voices play as they would on a sound card): effects on their voices, the looping music on its own,
// muting silencing every voice in the same call while the music keeps its place, the oldest effect
// making way, and the window driver playing the World's cues.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/resources_store.h"
#include "engine/audio/audio.h"
#include "engine/audio/sound_clip.h"
#include "engine/log.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_driver.h"
#include "engine/world.h"

namespace {

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetConsoleEnabled(false);
    eng::RegisterAudioAssets();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    coin = store.LoadAsset<eng::SoundClip>("Sounds/Coin");
    loop = store.LoadAsset<eng::SoundClip>("Sounds/Music/Loop");
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(loop, nullptr);
  }
  void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }

  eng::World world;
  eng::ResourcesStore store{world, TAILOR_ASSETS_DIR};
  std::shared_ptr<const eng::SoundClip> coin;
  std::shared_ptr<const eng::SoundClip> loop;
};

TEST_F(SdlAudioTest, EffectsMusicAndMuteAtOnce) {
  std::string error;
  std::unique_ptr<eng::SdlAudio> audio = eng::SdlAudio::Open(error);
  ASSERT_NE(audio, nullptr) << error;
  EXPECT_EQ(audio->DriverName(), "dummy");

  audio->PlayEffect(coin);
  audio->PlayMusic(loop);
  EXPECT_EQ(audio->PlayingEffects(), 1);
  EXPECT_TRUE(audio->MusicPlaying());
  EXPECT_EQ(audio->MusicVolume(), 128);

  audio->SetMuted(true);
  EXPECT_EQ(audio->PlayingEffects(), 0);
  EXPECT_TRUE(audio->MusicPlaying());  // silent, keeping its place
  EXPECT_EQ(audio->MusicVolume(), 0);
  EXPECT_EQ(audio->EffectVolume(), 0);
  audio->PlayEffect(coin);
  EXPECT_EQ(audio->PlayingEffects(), 0);

  audio->SetMuted(false);
  EXPECT_EQ(audio->MusicVolume(), 128);
  EXPECT_EQ(audio->EffectVolume(), 128);
  audio->StopMusic();
  EXPECT_FALSE(audio->MusicPlaying());
}

TEST_F(SdlAudioTest, TheOldestEffectMakesWayWhenEveryVoiceIsBusy) {
  std::string error;
  std::unique_ptr<eng::SdlAudio> audio = eng::SdlAudio::Open(error);
  ASSERT_NE(audio, nullptr) << error;
  audio->PlayMusic(loop);
  for (int i = 0; i < 12; ++i) audio->PlayEffect(coin);
  EXPECT_EQ(audio->PlayingEffects(), 8);
  EXPECT_TRUE(audio->MusicPlaying());  // no effect ever takes the music's voice
}

TEST_F(SdlAudioTest, TheWindowPlaysTheWorldsCues) {
  eng::SdlDriverConfig config;
  config.width = 64;
  config.height = 64;
  config.vsync = false;
  std::string error;
  std::unique_ptr<eng::SdlDriver> driver = eng::SdlDriver::Open(world, config, error);
  ASSERT_NE(driver, nullptr) << error;
  ASSERT_NE(driver->GetAudio(), nullptr);
  eng::Audio& audio = eng::Audio::Of(world);
  audio.SetClipSource(&store);
  ASSERT_TRUE(audio.PlayMusic("Music/Loop"));
  ASSERT_TRUE(audio.PlaySound("Coin"));
  EXPECT_EQ(driver->GetAudio()->PlayingEffects(), 1);
  EXPECT_TRUE(driver->GetAudio()->MusicPlaying());
  audio.SetMuted(true);
  EXPECT_EQ(driver->GetAudio()->MusicVolume(), 0);
  EXPECT_EQ(driver->GetAudio()->PlayingEffects(), 0);
  audio.SetMuted(false);
  EXPECT_EQ(driver->GetAudio()->MusicVolume(), 128);
  driver.reset();
  // The window is gone: cues are still traced and accepted, nothing plays them.
  EXPECT_TRUE(audio.PlaySound("Coin"));
  audio.SetClipSource(nullptr);
}

}  // namespace
