#include "engine/platform/web/web_audio.h"

#include <emscripten.h>

#include "engine/audio/sound_clip.h"
#include "engine/log.h"

namespace eng {
namespace {

// The page side keeps the browser's objects (the context, the buffers by id, the voices' sources) in
// Module.tailorAudio and shows what plays in Module.tailorPage.audio.
// clang-format off
EM_JS(int, tailor_audio_open, (int rVoices), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  let context;
  try {
    context = new Context({ latencyHint: 'interactive' });
  } catch (error) {
    console.warn('sound: the browser refused an audio context: ' + error);
    return 0;
  }
  const gain = context.createGain();
  const meter = context.createAnalyser();
  meter.fftSize = 1024;
  gain.connect(meter);
  meter.connect(context.destination);
  const audio = Module.tailorAudio = {
    context: context, gain: gain, meter: meter, buffers: new Map(), voices: new Array(rVoices).fill(null),
    music: null, samples: new Float32Array(meter.fftSize)
  };
  // Until the first tap the context stays suspended (browsers start no audio before it); a context
  // that some browsers make running at once is held until then too, so no sound comes before a tap.
  if (context.state === 'running') context.suspend();
  const page = Module.tailorPage = Module.tailorPage || {};
  page.audio = {
    get state() { return context.state; },
    get time() { return context.currentTime; },
    unlocked: false, muted: false, effects: 0, musicStarts: 0, dropped: 0, music: "", musicLoops: false,
    musicSeconds: 0, musicEnded: false, cues: [],
    peak: function () {
      audio.meter.getFloatTimeDomainData(audio.samples);
      let loudest = 0;
      for (let i = 0; i < audio.samples.length; ++i) loudest = Math.max(loudest, Math.abs(audio.samples[i]));
      return loudest;
    }
  };
  return 1;
});

EM_JS(void, tailor_audio_close, (), {
  const audio = Module.tailorAudio;
  if (!audio) return;
  audio.context.close().catch(function () {});
  Module.tailorAudio = null;
});

EM_JS(double, tailor_audio_now, (), {
  return Module.tailorAudio ? Module.tailorAudio.context.currentTime : 0;
});

EM_JS(int, tailor_audio_make_buffer, (int rId, const float* rPlanes, int rFrames, int rChannels, int rRate), {
  const audio = Module.tailorAudio;
  try {
    const buffer = audio.context.createBuffer(rChannels, rFrames, rRate);
    for (let channel = 0; channel < rChannels; ++channel) {
      const start = (rPlanes >> 2) + channel * rFrames;
      buffer.copyToChannel(HEAPF32.subarray(start, start + rFrames), channel);
    }
    audio.buffers.set(rId, buffer);
    return 1;
  } catch (error) {
    console.warn('sound: the browser refused a buffer: ' + error);
    return 0;
  }
});

EM_JS(void, tailor_audio_report, (int rMusic, const char* rPath), {
  const report = Module.tailorPage.audio;
  const path = UTF8ToString(rPath);
  report.cues.push({ kind: rMusic ? 'music' : 'effect', path: path, time: Module.tailorAudio.context.currentTime });
  if (report.cues.length > 64) report.cues.splice(0, report.cues.length - 64);
  if (rMusic) {
    report.musicStarts += 1;
    report.music = path;
  } else {
    report.effects += 1;
  }
});

EM_JS(void, tailor_audio_play_effect, (int rVoice, int rId), {
  const audio = Module.tailorAudio;
  const old = audio.voices[rVoice];
  if (old) {
    try { old.stop(); } catch (error) {}
    old.disconnect();
  }
  const source = audio.context.createBufferSource();
  source.buffer = audio.buffers.get(rId);
  source.connect(audio.gain);
  source.onended = function () {
    if (audio.voices[rVoice] === source) audio.voices[rVoice] = null;
    source.disconnect();
  };
  audio.voices[rVoice] = source;
  source.start();
});

EM_JS(void, tailor_audio_stop_effects, (), {
  const audio = Module.tailorAudio;
  for (let voice = 0; voice < audio.voices.length; ++voice) {
    const source = audio.voices[voice];
    if (!source) continue;
    audio.voices[voice] = null;
    try { source.stop(); } catch (error) {}
    source.disconnect();
  }
});

EM_JS(void, tailor_audio_stop_music, (), {
  const audio = Module.tailorAudio;
  if (audio.music) {
    const music = audio.music;
    audio.music = null;
    try { music.stop(); } catch (error) {}
    music.disconnect();
  }
  Module.tailorPage.audio.music = "";
  Module.tailorPage.audio.musicLoops = false;
});

EM_JS(void, tailor_audio_play_music, (int rId), {
  const audio = Module.tailorAudio;
  const source = audio.context.createBufferSource();
  source.buffer = audio.buffers.get(rId);
  // The whole clip loops sample-exactly (the loop points default to the buffer's ends).
  source.loop = true;
  source.connect(audio.gain);
  // A looping source ends only when it is stopped; the page hears of any other end.
  source.onended = function () {
    if (audio.music === source) Module.tailorPage.audio.musicEnded = true;
  };
  audio.music = source;
  source.start();
  Module.tailorPage.audio.musicLoops = true;
  Module.tailorPage.audio.musicEnded = false;
  Module.tailorPage.audio.musicSeconds = source.buffer.duration;
});

EM_JS(void, tailor_audio_set_muted, (int rMuted), {
  const audio = Module.tailorAudio;
  const gain = audio.gain.gain;
  gain.cancelScheduledValues(0);
  gain.value = rMuted ? 0 : 1;
  Module.tailorPage.audio.muted = !!rMuted;
});

// Resumes or suspends the context. Resuming from inside a pointer event is what browsers wait for;
// once a page was tapped they let it resume later too (after a hidden spell).
EM_JS(void, tailor_audio_set_running, (int rRun, int rUnlocked), {
  const audio = Module.tailorAudio;
  Module.tailorPage.audio.unlocked = !!rUnlocked;
  if (rRun && audio.context.state !== 'running') {
    audio.context.resume().catch(function (error) { console.warn('sound: the browser did not start the audio: ' + error); });
  } else if (!rRun && audio.context.state === 'running') {
    audio.context.suspend().catch(function () {});
  }
});

EM_JS(void, tailor_audio_count_dropped, (), {
  Module.tailorPage.audio.dropped += 1;
});
// clang-format on

}  // namespace

std::unique_ptr<WebAudio> WebAudio::Open(std::string& rError) {
  if (tailor_audio_open(web::kEffectVoices) == 0) {
    rError = "this browser offers no Web Audio";
    return nullptr;
  }
  return std::unique_ptr<WebAudio>(new WebAudio());
}

WebAudio::~WebAudio() { tailor_audio_close(); }

int WebAudio::BufferOf(const std::shared_ptr<const SoundClip>& rClip) {
  if (auto found = mBuffers.find(rClip.get()); found != mBuffers.end()) return found->second.id;
  const std::vector<float> planes = web::PlanarFloats(rClip->Samples(), rClip->Channels());
  const int id = mNextBuffer++;
  const bool made = tailor_audio_make_buffer(id, planes.data(), static_cast<int>(rClip->Frames()), rClip->Channels(),
                                             rClip->Rate()) != 0;
  if (!made) Log::Error("sound '" + rClip->Path() + "': the browser refused its audio buffer");
  // A refused clip is remembered too, so it is reported once and not tried on every cue.
  mBuffers.emplace(rClip.get(), Buffer{rClip, made ? id : -1});
  return made ? id : -1;
}

void WebAudio::PlayEffect(const std::shared_ptr<const SoundClip>& rClip) {
  if (!mGate.EffectPlays()) {
    if (!mGate.Unlocked()) tailor_audio_count_dropped();
    return;
  }
  const int buffer = BufferOf(rClip);
  if (buffer < 0) return;
  const int voice = mVoices.Claim(tailor_audio_now(), rClip->Seconds());
  tailor_audio_play_effect(voice, buffer);
  tailor_audio_report(0, rClip->Path().c_str());
}

void WebAudio::PlayMusic(const std::shared_ptr<const SoundClip>& rClip) {
  const int buffer = BufferOf(rClip);
  if (buffer < 0) return;
  tailor_audio_stop_music();
  tailor_audio_play_music(buffer);
  tailor_audio_report(1, rClip->Path().c_str());
}

void WebAudio::StopMusic() { tailor_audio_stop_music(); }

void WebAudio::SetMuted(bool rMuted) {
  mGate.SetMuted(rMuted);
  tailor_audio_set_muted(rMuted ? 1 : 0);
  if (rMuted) {
    // Effects are short: they stop; the music goes on silently, so unmuting resumes it in place.
    tailor_audio_stop_effects();
    mVoices.Clear();
  }
}

void WebAudio::Gesture(bool rDown) {
  if (rDown) mGate.PointerDown();
  // Asked again on every gesture until the browser runs the audio: a browser that did not count the
  // first touch's start as a tap counts its end.
  if (mGate.Unlocked()) ApplyRunState();
}

void WebAudio::SetPageVisible(bool rVisible) {
  mGate.SetVisible(rVisible);
  ApplyRunState();
}

void WebAudio::ApplyRunState() { tailor_audio_set_running(mGate.ShouldRun() ? 1 : 0, mGate.Unlocked() ? 1 : 0); }

}  // namespace eng
