// The player's Sound setting ("SoundIsOn" in GameData) applied to the engine's audio: the game's
// services connect their World and resources store at start-up (ConnectSound, which also applies
// the saved setting), and GameData::SetSoundIsOn applies every change at once, so the begin panel's
// Sound toggle mutes and unmutes in the same frame it is pressed, music included. One World at a
// time; main thread only.
#pragma once

namespace eng {
class ResourcesStore;
class World;
}  // namespace eng

// Sounds of rWorld load from rStore ("Sounds/<name>.wav"); the saved setting is applied.
void ConnectSound(eng::World& rWorld, eng::ResourcesStore& rStore);
// Undoes ConnectSound for rWorld (the services are going).
void DisconnectSound(eng::World& rWorld);
// Mutes or unmutes the connected World's audio by the saved setting; nothing when none is connected.
void ApplySoundSetting();
