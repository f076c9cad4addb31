// What plays sounds: the window backend fills this interface with a real mixer
// (platform/sdl/sdl_audio.h); headless runs have none and the audio system only traces. The audio
// system calls it on the main thread, and only with clips it holds, so a backend may keep what it
// makes from a clip (a converted copy) for as long as it holds the clip's shared pointer.
#pragma once

#include <memory>

namespace eng {

class SoundClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Starts the clip once on a free effect voice (the oldest effect makes way when all are busy).
  virtual void PlayEffect(const std::shared_ptr<const SoundClip>& rClip) = 0;
  // Starts the clip as the music, looping without a gap, in place of any music playing.
  virtual void PlayMusic(const std::shared_ptr<const SoundClip>& rClip) = 0;
  virtual void StopMusic() = 0;
  // Muted: silent at once, effects and music alike; the music keeps its place and is heard again
  // from there when unmuted.
  virtual void SetMuted(bool rMuted) = 0;
};

}  // namespace eng
