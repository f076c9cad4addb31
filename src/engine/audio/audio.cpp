/*
 * Turns cue names into clips and passes them to the backend, while keeping the state that a
 * backend attached later needs. PlaySound and PlayMusic both go through Known, which asks Load for
 * the clip. Load answers from mClips or mReported before it goes to the store, so a name is looked
 * up there once per binding. The music's name, its clip and the mute flag live here, which lets
 * SetBackend bring a new backend up to date.
 */
#include "engine/audio/audio.h"

#include "engine/assets/resources_store.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_clip.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine/world.h"

namespace eng {
namespace {

constexpr std::string_view kSoundsFolder = "Sounds/";

void TraceCue(const std::string& rName, bool rMusic) {
  Trace::Emit("sound", [&] { return nlohmann::json{{"name", rName}, {"music", rMusic}}; });
}

}  // namespace

Audio& Audio::Of(World& rWorld) { return rWorld.Systems().Ensure<Audio>(); }

// Both caches describe the old store, so names that failed may be tried again with the new one.
// Music already set keeps its clip through mMusic.
void Audio::SetClipSource(ResourcesStore* rStore) {
  mStore = rStore;
  mReported.clear();
  mClips.clear();
}

void Audio::SetBackend(AudioBackend* rBackend) {
  mBackend = rBackend;
  if (mBackend == nullptr) return;
  // Mute goes first, so that music handed to a muted backend is not heard for a moment.
  mBackend->SetMuted(mMuted);
  if (mMusic) mBackend->PlayMusic(mMusic);
}

std::shared_ptr<const SoundClip> Audio::Load(std::string_view rName) {
  const std::string name(rName);
  if (auto known = mClips.find(name); known != mClips.end()) return known->second;
  if (mReported.contains(name)) return nullptr;
  // The store logs its own one line ("assets/Sounds/Nope.wav: no such sound").
  std::shared_ptr<const SoundClip> clip = mStore->LoadAsset<SoundClip>(std::string(kSoundsFolder) + name);
  if (clip == nullptr) {
    mReported.insert(name);
  } else {
    mClips.emplace(name, clip);
  }
  return clip;
}

bool Audio::Known(std::string_view rName, std::shared_ptr<const SoundClip>& rClip) {
  if (rName.empty()) {
    if (mReported.insert("").second) Log::Error("sound '': a cue needs a name (e.g. \"Coin\" for Sounds/Coin.wav)");
    return false;
  }
  // Without a source (a World that only runs headless logic) there is nothing to check against.
  if (mStore == nullptr) return true;
  // Loaded even when muted, so a cue that names no sound is reported whatever the setting.
  rClip = Load(rName);
  return rClip != nullptr;
}

bool Audio::PlaySound(std::string_view rName) {
  std::shared_ptr<const SoundClip> clip;
  if (!Known(rName, clip) || mMuted) return false;
  TraceCue(std::string(rName), false);
  if (mBackend != nullptr && clip != nullptr) mBackend->PlayEffect(clip);
  return true;
}

bool Audio::PlayMusic(std::string_view rName) {
  std::shared_ptr<const SoundClip> clip;
  // A name that cannot play leaves the current music and its name as they were.
  if (!Known(rName, clip)) return false;
  mMusicName = std::string(rName);
  // The clip is null when no store is bound, so mMusicName, not mMusic, tells whether music is
  // set.
  mMusic = std::move(clip);
  if (!mMuted) TraceCue(mMusicName, true);
  if (mBackend != nullptr && mMusic != nullptr) mBackend->PlayMusic(mMusic);
  return true;
}

void Audio::StopMusic() {
  mMusicName.clear();
  mMusic.reset();
  if (mBackend != nullptr) mBackend->StopMusic();
}

void Audio::SetMuted(bool rMuted) {
  // Without this return, unmuting twice would trace the music as heard again.
  if (rMuted == mMuted) return;
  mMuted = rMuted;
  if (mBackend != nullptr) mBackend->SetMuted(mMuted);
  if (!mMuted && !mMusicName.empty()) TraceCue(mMusicName, true);
}

}  // namespace eng
