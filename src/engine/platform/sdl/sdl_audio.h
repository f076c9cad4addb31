// The window backend's sound: SDL2_mixer playing the audio system's clips (engine/audio/audio.h).
// Opens the default audio device at 44.1 kHz, 16-bit stereo, with eight effect voices and one
// voice kept for the music, which loops sample-exactly (the music is a whole clip in memory, not a
// stream, so the loop has no gap). Each clip is converted once to the device's format and kept
// while this backend lives. Muting silences every voice at once; the music keeps playing silently
// and is heard again from where it is when unmuted. Open fails (nullptr and the reason) when there
// is no audio device; the game then plays silently. One backend at a time; main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace eng {

class SdlAudio final : public AudioBackend {
 public:
  static std::unique_ptr<SdlAudio> Open(std::string& rError);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void PlayEffect(const std::shared_ptr<const SoundClip>& rClip) override;
  void PlayMusic(const std::shared_ptr<const SoundClip>& rClip) override;
  void StopMusic() override;
  void SetMuted(bool rMuted) override;

  // What the mixer is doing, for tests and the overlay: effect voices sounding, whether the music
  // voice plays, and its volume (0..128).
  int PlayingEffects() const;
  bool MusicPlaying() const;
  int MusicVolume() const;
  int EffectVolume() const;
  // The device's name as SDL reports its driver ("pulseaudio", "alsa", "dummy", ...).
  const std::string& DriverName() const { return mDriver; }

 private:
  struct Converted {
    std::shared_ptr<const SoundClip> clip;
    std::vector<uint8_t> bytes;  // in the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };

  SdlAudio() = default;
  Mix_Chunk* ChunkOf(const std::shared_ptr<const SoundClip>& rClip);

  std::unordered_map<const SoundClip*, Converted> mConverted;
  std::string mDriver;
  int mRate = 0;
  uint16_t mFormat = 0;
  int mChannels = 0;
  bool mMuted = false;
};

}  // namespace eng
