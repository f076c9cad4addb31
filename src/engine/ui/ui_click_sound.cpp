/*
 * Forwards a named click cue to its World's audio, keeping no state.
 */
#include "engine/ui/ui_click_sound.h"

#include "engine/audio/audio.h"

namespace eng {

void PlayClickSound(World& rWorld, std::string_view rName) {
  if (rName.empty()) return;
  Audio::Of(rWorld).PlaySound(rName);
}

}  // namespace eng
