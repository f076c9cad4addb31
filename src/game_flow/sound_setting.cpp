/*
 * Remembers the connected World, so that a later change of the setting reaches its audio without
 * the caller having to name it.
 */
#include "game_flow/sound_setting.h"

#include "engine/audio/audio.h"
#include "game_flow/game_data.h"

namespace {

eng::World* gWorld = nullptr;

}  // namespace

void ConnectSound(eng::World& rWorld, eng::ResourcesStore& rStore) {
  gWorld = &rWorld;
  eng::Audio::Of(rWorld).SetClipSource(&rStore);
  ApplySoundSetting();
}

void DisconnectSound(eng::World& rWorld) {
  // A late disconnect of an earlier World must not cut off the one connected since.
  if (gWorld != &rWorld) return;
  eng::Audio::Of(rWorld).SetClipSource(nullptr);
  gWorld = nullptr;
}

void ApplySoundSetting() {
  if (gWorld == nullptr) return;
  eng::Audio::Of(*gWorld).SetMuted(!GameData::SoundIsOn());
}
