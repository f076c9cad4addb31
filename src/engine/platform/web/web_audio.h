// The browser backend of the game's sound (engine/audio/audio_backend.h): the page's Web Audio
// context playing the audio system's clips, the same WAV assets the desktop plays, decoded by the
// engine from the page's data file. Each clip becomes one browser audio buffer (planar floats at the
// clip's own rate; the browser resamples to its device) the first time it plays, kept while this
// backend lives. Effects take up to eight voices (the oldest makes way); the music is one looping
// buffer source, so its loop has no gap. Everything goes through one gain node, set to 0 at once
// when muted.
// Browsers start a page's audio only from a tap (web_audio_policy.h): the context is made suspended,
// and the driver calls Gesture() from inside its pointer events, which resumes it. A hidden page
// suspends the context; shown again, it resumes. Effects asked for before the first tap are dropped;
// the music set meanwhile starts with it.
// The page sees what plays: Module.tailorPage.audio holds the context's state, whether it is unlocked
// and muted, counts of effects and music starts, the latest clips, and peak() (the loudest sample now
// leaving the mix, 0..1), which the tests read. One backend per page; main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_backend.h"
#include "engine/platform/web/web_audio_policy.h"

namespace eng {

class WebAudio final : public AudioBackend {
 public:
  // nullptr, with rError set, when the browser offers no Web Audio.
  static std::unique_ptr<WebAudio> Open(std::string& rError);
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  void PlayEffect(const std::shared_ptr<const SoundClip>& rClip) override;
  void PlayMusic(const std::shared_ptr<const SoundClip>& rClip) override;
  void StopMusic() override;
  void SetMuted(bool rMuted) override;

  // A pointer went down or up on the page, inside the browser's event: the moment browsers let a
  // page start its audio (a touch counts at its end on some browsers, so both are passed on).
  void Gesture(bool rDown);
  void SetPageVisible(bool rVisible);

 private:
  WebAudio() = default;
  // The browser buffer of the clip (made on first use), or -1 when the browser refused it.
  int BufferOf(const std::shared_ptr<const SoundClip>& rClip);
  void ApplyRunState();

  struct Buffer {
    std::shared_ptr<const SoundClip> clip;
    int id = -1;
  };
  std::unordered_map<const SoundClip*, Buffer> mBuffers;
  web::AudioGate mGate;
  web::EffectVoices mVoices;
  int mNextBuffer = 0;
};

}  // namespace eng
