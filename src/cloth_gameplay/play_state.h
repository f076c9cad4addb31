// The play state of a level, shared by the play controller and the cloth rolls: Normal waits for a
// press, ClothSpread / ClothShrink while a roll unrolls or rolls back, Focus while the camera looks
// at the paper, None once the level has finished (or was refused) and takes no more input.
#pragma once

#include <cstdint>

enum class EPlayState : int32_t { None = 0, Normal = 1, ClothSpread = 2, ClothShrink = 3, Focus = 4 };

// The state's name as the trace writes it ("ClothSpread").
const char* PlayStateName(EPlayState rState);
