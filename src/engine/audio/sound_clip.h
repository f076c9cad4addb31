// Sound clips: WAV files decoded into 16-bit PCM samples, the form the game's sounds are made in
// (tools/sound writes 16-bit, 44.1 kHz, mono). A clip knows its rate, its channels (1 or 2,
// interleaved) and its samples; it is shared (std::shared_ptr<const SoundClip>) between the
// resources store, the audio system and a backend that plays it.
// Clips load through the resources store as the asset kind "sound" (RegisterAudioAssets):
// "Sounds/Coin" is <assets>/Sounds/Coin.wav. Only uncompressed PCM WAV of 16 bits, 1 or 2 channels
// and 8 000 to 192 000 samples a second is read; anything else is refused with the reason.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class SoundClip {
 public:
  SoundClip(std::string rPath, int rRate, int rChannels, std::vector<int16_t> rSamples)
      : mPath(std::move(rPath)), mRate(rRate), mChannels(rChannels), mSamples(std::move(rSamples)) {}

  const std::string& Path() const { return mPath; }
  int Rate() const { return mRate; }
  int Channels() const { return mChannels; }
  // Interleaved when there are two channels.
  std::span<const int16_t> Samples() const { return mSamples; }
  int64_t Frames() const { return static_cast<int64_t>(mSamples.size()) / mChannels; }
  double Seconds() const { return static_cast<double>(Frames()) / mRate; }

 private:
  std::string mPath;
  int mRate;
  int mChannels;
  std::vector<int16_t> mSamples;
};

// The longest clip the game loads: ten minutes of stereo at 48 kHz (115 MB of samples) is far more
// than any effect or loop needs, and a header claiming more is a damaged or hostile file.
constexpr uint32_t kMaxSoundDataBytes = 10u * 60u * 48000u * 2u * 2u;
// The largest WAV file read: the samples and a megabyte for the header and any other chunks.
constexpr uint64_t kMaxSoundFileBytes = uint64_t{kMaxSoundDataBytes} + (uint64_t{1} << 20);

// Decodes WAV bytes into a clip named rPath. On failure: nullptr, and rError holds the reason.
std::shared_ptr<SoundClip> DecodeWav(std::span<const uint8_t> rBytes, std::string rPath, std::string& rError);

// Registers the asset kind "sound" (.wav) with the resources store. Calling again is harmless.
void RegisterAudioAssets();

}  // namespace eng
