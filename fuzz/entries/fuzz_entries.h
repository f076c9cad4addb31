// The fuzzers' entry points: each feeds arbitrary bytes to one loader the game trusts with files a
// person can edit, through the same calls the game makes, and checks the promises that loader makes
// about bad input. libFuzzer programs (fuzz/targets) call them with generated inputs; the test suite
// (tests/fuzz) calls them with every input that ever broke one, without clang.
// An entry never throws. It answers the error lines the run logged and, when a promise was broken
// (a failure without its one error line, an error spread over several lines, a success that still
// logged, a damaged save that was not kept), what was broken; the fuzz programs abort on that, so a
// broken promise counts as a crash. Inputs that hold two documents separate them with a line "--"
// (kPartSeparator), a line no valid JSON document holds outside a string.
// Every entry works in a scratch folder of its own process (fuzz_scratch.h), so runs may go in
// parallel. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzzentry {

struct Outcome {
  std::vector<std::string> errors;  // error lines logged, in order
  std::string broken;               // the promise the loader broke; empty when every one held
  int reached = 0;                  // how far the input got, where an entry says (a level: rolls spread)
};

inline constexpr std::string_view kPartSeparator = "\n--\n";

// A scene or template document loaded through the resources store: the first part is the document
// "Fuzz/A" (assets/Fuzz/A.json), the second, when there is one, "Fuzz/B", which the first may place;
// both may place the shipped templates ("Templates/Roll") and themselves. Loaded as a template and
// as a scene; a template that loads is instantiated into a World that then runs two frames.
Outcome RunDocument(std::span<const uint8_t> rBytes);

// A `--script` file, parsed as the program parses it.
Outcome RunScript(std::span<const uint8_t> rBytes);

// A level as the game loads one: the first part replaces the level scene "1" (assets/Scenes/1.json),
// the second, when there is one, the level table (assets/GameData/AllLevelsInfo.json) of a copy of the
// shipped assets. The scene loads into a World with the game's services, runs its first frames, and
// every roll is pressed as the built-in player presses one (a tap at its collider's centre). Reached:
// the most rolls that lay open at once.
Outcome RunLevel(std::span<const uint8_t> rBytes);

// The bytes as the preferences file prefs.sqlite3: opened, read, written, closed and opened again.
// A file the store refuses must be kept aside with the same bytes; a value written to a store that
// saves to its file must be there on the next open.
Outcome RunPrefs(std::span<const uint8_t> rBytes);

// A sprite through the resources store: the first part as Sprites/F.png, the second, when there is
// one, as its slicing file Sprites/F.sprite.json.
Outcome RunSprite(std::span<const uint8_t> rBytes);

// A glTF model (.glb or .gltf text) read as the model asset "Models/F.glb".
Outcome RunGltf(std::span<const uint8_t> rBytes);

// A WAV file decoded as the sound asset "Sounds/F".
Outcome RunWav(std::span<const uint8_t> rBytes);

}  // namespace fuzzentry
