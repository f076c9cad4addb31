#include "engine/platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/audio/sound_clip.h"
#include "engine/log.h"

namespace eng {
namespace {

constexpr int kMusicVoice = 0;  // reserved: effects never take it
constexpr int kEffectVoices = 8;
constexpr int kEffectGroup = 1;  // voices 1..kEffectVoices
// The music is made quiet already (tools/sound); at full volume it sits under the effects.
constexpr int kMusicVolume = MIX_MAX_VOLUME;
constexpr int kEffectVolume = MIX_MAX_VOLUME;
// 1024 frames at 44.1 kHz: 23 ms from a tap to its click, small enough to feel instant.
constexpr int kDeviceBufferFrames = 1024;

// Starts SDL's audio. ALSA writes a page of errors to the standard error when the machine has no
// sound card (a server, a build machine), so without a card only the sound servers are asked; a
// driver named in SDL_AUDIODRIVER is always used as it is.
bool StartAudio(std::string& rError) {
  const char* named = std::getenv("SDL_AUDIODRIVER");
  const bool chosen = named != nullptr && *named != '\0';
  std::error_code error;
  if (chosen || std::filesystem::exists("/dev/snd", error)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    rError = std::string("cannot start SDL audio: ") + SDL_GetError();
    return false;
  }
  // Initialised without a driver first (SDL_AudioInit needs the subsystem's reference counted).
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    rError = std::string("cannot start SDL audio: ") + SDL_GetError();
    return false;
  }
  SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
  for (const char* server : {"pipewire", "pulseaudio"}) {
    if (SDL_AudioInit(server) == 0) return true;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  rError = "no sound card (/dev/snd) and no sound server";
  return false;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string& rError) {
  if (!StartAudio(rError)) return nullptr;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kDeviceBufferFrames) != 0) {
    rError = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio());
  int channels = 0;
  if (Mix_QuerySpec(&audio->mRate, &audio->mFormat, &channels) == 0) {
    rError = std::string("the audio device gave no format: ") + Mix_GetError();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  audio->mChannels = channels;
  audio->mDriver = SDL_GetCurrentAudioDriver() != nullptr ? SDL_GetCurrentAudioDriver() : "";
  Mix_AllocateChannels(kEffectVoices + 1);
  Mix_ReserveChannels(1);
  Mix_GroupChannels(1, kEffectVoices, kEffectGroup);
  Mix_Volume(-1, kEffectVolume);
  Mix_Volume(kMusicVoice, kMusicVolume);
  return audio;
}

SdlAudio::~SdlAudio() {
  // Nothing may play from a chunk once it is freed.
  Mix_HaltChannel(-1);
  for (auto& [key, converted] : mConverted) Mix_FreeChunk(converted.chunk);
  mConverted.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::ChunkOf(const std::shared_ptr<const SoundClip>& rClip) {
  if (auto found = mConverted.find(rClip.get()); found != mConverted.end()) return found->second.chunk;
  SDL_AudioCVT convert;
  const int built = SDL_BuildAudioCVT(&convert, AUDIO_S16LSB, static_cast<Uint8>(rClip->Channels()), rClip->Rate(), mFormat,
                                      static_cast<Uint8>(mChannels), mRate);
  if (built < 0) {
    Log::Error("sound '" + rClip->Path() + "': cannot convert it for the audio device: " + SDL_GetError());
    return nullptr;
  }
  Converted converted;
  converted.clip = rClip;
  const size_t length = rClip->Samples().size() * sizeof(int16_t);
  converted.bytes.resize(length * static_cast<size_t>(convert.len_mult));
  std::memcpy(converted.bytes.data(), rClip->Samples().data(), length);
  if (built == 1) {
    convert.len = static_cast<int>(length);
    convert.buf = converted.bytes.data();
    if (SDL_ConvertAudio(&convert) != 0) {
      Log::Error("sound '" + rClip->Path() + "': cannot convert it for the audio device: " + SDL_GetError());
      return nullptr;
    }
    converted.bytes.resize(static_cast<size_t>(convert.len_cvt));
  } else {
    converted.bytes.resize(length);
  }
  converted.chunk = Mix_QuickLoad_RAW(converted.bytes.data(), static_cast<Uint32>(converted.bytes.size()));
  if (converted.chunk == nullptr) {
    Log::Error("sound '" + rClip->Path() + "': the mixer refused it: " + Mix_GetError());
    return nullptr;
  }
  Mix_Chunk* chunk = converted.chunk;
  mConverted.emplace(rClip.get(), std::move(converted));
  return chunk;
}

void SdlAudio::PlayEffect(const std::shared_ptr<const SoundClip>& rClip) {
  if (mMuted) return;
  Mix_Chunk* chunk = ChunkOf(rClip);
  if (chunk == nullptr) return;
  if (Mix_PlayChannel(-1, chunk, 0) < 0) {
    // Every voice is busy: the one that started first makes way.
    const int oldest = Mix_GroupOldest(kEffectGroup);
    if (oldest >= 0) {
      Mix_HaltChannel(oldest);
      Mix_PlayChannel(oldest, chunk, 0);
    }
  }
}

void SdlAudio::PlayMusic(const std::shared_ptr<const SoundClip>& rClip) {
  Mix_Chunk* chunk = ChunkOf(rClip);
  if (chunk == nullptr) return;
  Mix_HaltChannel(kMusicVoice);
  Mix_Volume(kMusicVoice, mMuted ? 0 : kMusicVolume);
  Mix_PlayChannel(kMusicVoice, chunk, -1);
}

void SdlAudio::StopMusic() { Mix_HaltChannel(kMusicVoice); }

void SdlAudio::SetMuted(bool rMuted) {
  mMuted = rMuted;
  if (mMuted) {
    // Effects are short: they stop; the music goes on silently, so unmuting resumes it in place.
    for (int voice = 1; voice <= kEffectVoices; ++voice) Mix_HaltChannel(voice);
    Mix_Volume(kMusicVoice, 0);
  } else {
    Mix_Volume(kMusicVoice, kMusicVolume);
  }
  for (int voice = 1; voice <= kEffectVoices; ++voice) Mix_Volume(voice, mMuted ? 0 : kEffectVolume);
}

int SdlAudio::PlayingEffects() const {
  int playing = 0;
  for (int voice = 1; voice <= kEffectVoices; ++voice) playing += Mix_Playing(voice) != 0 ? 1 : 0;
  return playing;
}

bool SdlAudio::MusicPlaying() const { return Mix_Playing(kMusicVoice) != 0; }
int SdlAudio::MusicVolume() const { return Mix_Volume(kMusicVoice, -1); }
int SdlAudio::EffectVolume() const { return Mix_Volume(1, -1); }

}  // namespace eng
