// The largest sheet and the most substeps the solver takes. Documents that describe cloth (a roll's
// sheet, a solver's settings) are held to the same bounds as they are read, so a level that asks for
// more is refused where it is written instead of failing when it starts.
#pragma once

namespace clothsim {

// Substeps of one fixed step: 64 passes over every link at 50 steps a second is already several
// times what a sheet needs to look stiff; more only costs frames.
constexpr int kMaxSubsteps = 64;
// Sides and counts above these are not cloth sheets but mistakes, refused before they cost memory:
// 2^18 particles is a 512 x 512 sheet, a hundred times the game's largest piece.
constexpr int kMaxGridSide = 4096;
constexpr int kMaxParticles = 1 << 18;

}  // namespace clothsim
