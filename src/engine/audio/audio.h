// The game's sound: the one place every effect and the music are asked for, by name.
//   Audio::Of(world).PlaySound("Coin")        Sounds/Coin.wav once
//   Audio::Of(world).PlayMusic("Music/Loop")  Sounds/Music/Loop.wav, looping, in place of any music
//   Audio::Of(world).SetMuted(true)           silent at once, music too; unmuting brings the music back
// A World has one Audio (a world system, made on first use). Clips load through the resources store
// given with SetClipSource (the game's services give theirs), as the asset kind "sound"; a World
// without a source (a test of game logic) checks no names and only traces. Every cue
// that is heard is traced as `sound {name}` (music: `sound {name, music: true}`, also when unmuting
// makes it heard again), headless or not, so tests can follow them; a cue asked for while muted is
// not heard and not traced. Headless runs have no backend and play nothing; the window's driver
// sets its mixer as the backend while it is open (SetBackend), and it is told the current music and
// mute at once. A name that does not load logs one error line the first time it is asked for and is
// then quietly skipped. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/world_system.h"

namespace eng {

class AudioBackend;
class ResourcesStore;
class SoundClip;

class Audio final : public WorldSystem {
 public:
  explicit Audio(World& rWorld) : WorldSystem(rWorld) {}

  static Audio& Of(World& rWorld);

  // The store clips load from; nullptr: none. The store must outlive this binding: the game's
  // services unbind it when they go.
  void SetClipSource(ResourcesStore* rStore);
  // The backend that plays (nullptr: none, play nothing). It must outlive the binding.
  void SetBackend(AudioBackend* rBackend);

  // True when the cue was played (traced, and given to the backend if there is one).
  bool PlaySound(std::string_view rName);
  bool PlayMusic(std::string_view rName);
  void StopMusic();
  // The name of the music set to play (heard or muted), empty when none.
  const std::string& Music() const { return mMusicName; }

  void SetMuted(bool rMuted);
  bool Muted() const { return mMuted; }

 private:
  std::shared_ptr<const SoundClip> Load(std::string_view rName);
  // False (after logging once) when the cue cannot play; rClip is its clip when there is a source.
  bool Known(std::string_view rName, std::shared_ptr<const SoundClip>& rClip);

  ResourcesStore* mStore = nullptr;
  AudioBackend* mBackend = nullptr;
  bool mMuted = false;
  std::string mMusicName;
  std::shared_ptr<const SoundClip> mMusic;
  // Clips by name, kept while the source is bound: a cue plays without going to the disk again.
  std::unordered_map<std::string, std::shared_ptr<const SoundClip>> mClips;
  std::unordered_set<std::string> mReported;  // names whose failure was logged
};

}  // namespace eng
