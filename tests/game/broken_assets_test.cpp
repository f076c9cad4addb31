// Broken levels, templates, tables, pictures, models and sounds, each loaded the way the game loads
// it (a scene through the World's scene load, the level table through its reader, a sound through the
// audio cue): each costs exactly one error line naming the file, the place (a JSON pointer where the
// fault is inside a document) and the reason; a refused scene leaves the current scene, the live
// objects and the caches as they were; a picture or model that cannot be read is the magenta
// placeholder in a document that still loads. The level rows are the shipped level 5 with one fault
// written into it, so they go through every template and field a real level does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_scene_source.h"
#include "engine/assets/resources_store.h"
#include "engine/audio/audio.h"
#include "engine/handle.h"
#include "game_flow/level_info.h"
#include "game_types.h"
#include "png_bytes.h"
#include "scratch_folder.h"
#include "world_fixture.h"

namespace {

namespace fs = std::filesystem;

// How the game meets the broken file.
enum class ELoad {
  RefusedScene,      // a scene document the World refuses to load: the current scene stays
  PlaceholderScene,  // a scene that loads, drawing what it could not read as the magenta placeholder
  LevelTable,        // the level table's reader answers nothing
  SoundCue,          // the audio cue plays nothing
};

// One row of the table the test runs over. The files are a function rather than ready bytes, so
// listing the rows stays cheap: level 5 is read and the broken contents are built only when the
// suite's set-up calls files().
struct BrokenCase {
  // Serves as scene name, file stem and gtest parameter name at once, so it must be unique among
  // the rows and made of letters, digits or underscores, which is what gtest accepts in a test
  // name.
  const char* name;
  ELoad load;
  // The files of the case below the asset folder; the case's scene is "Scenes/<name>.json", its
  // table "Broken/<name>.json", its sound "Sounds/<name>.wav".
  std::function<std::vector<std::pair<std::string, std::string>>()> files;
  // Compared whole and character for character with the logged message, so rewording a loader's
  // message means changing the row as well.
  std::string error;  // the one error line
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter. Without it a
// row would show up as a dump of its raw bytes, since the struct has no stream operator.
void PrintTo(const BrokenCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

// Reads from the shipped assets, not from the suite's scratch copy, which has no Scenes/5.json.
// The shipped file is only read; the edits are made on the returned string.
std::string ReadShipped(const std::string& rPath) { return testsupport::ReadFile(fs::path(TAILOR_ASSETS_DIR) / rPath); }

// The shipped level 5 (three rolls: Band lies under Stripes and Fringe) with rFrom replaced by rTo.
std::string Level5(const std::string& rFrom, const std::string& rTo) {
  std::string text = ReadShipped("Scenes/5.json");
  // The search is for the exact text, spaces included, and takes the first match only.
  // Reformatting Scenes/5.json is therefore enough to make the rows miss their target.
  const size_t at = text.find(rFrom);
  // The sentence becomes the scene document of the case. It is not JSON, so a level 5 that has
  // changed cannot pass for one with the fault written in.
  if (at == std::string::npos) return "the fixture's text '" + rFrom + "' is not in level 5";
  return text.replace(at, rFrom.size(), rTo);
}

// Level 5 with one more root object.
std::string Level5With(const std::string& rRoot) { return Level5("{ \"roots\": [", "{ \"roots\": [ " + rRoot + ","); }

// The entries Band's roll and sheet are written with.
constexpr const char* kBandRoll = R"("component": "ClothRoll", "length": 24, "width": 10, "HigherClothes": [{ "ref": "../Stripes" }, { "ref": "../Fringe" }])";
// The closing brace is part of the text, so a match means width is the entry's last field, and
// whatever replaces it has to write the brace again. The roll's text above stops before its brace,
// and its replacements leave the brace out.
constexpr const char* kBandSheet = R"("component": "ClothMeshCreate", "length": 24, "width": 10 })";
// The length and width single out the roll that is meant: Fringe has an empty HigherClothes too,
// with 14 and 6, and a search for the empty list alone would take whichever is written first.
constexpr const char* kStripesAbove = R"("length": 12, "width": 4, "HigherClothes": [])";

// Replaces all of Band's roll fields, keeping only the component name. A field that should stay,
// such as length or the shipped HigherClothes, has to be repeated in rFields; the deep nesting and
// huge array rows leave out length and width and fault HigherClothes alone.
std::string BandRoll(const std::string& rFields) { return Level5(kBandRoll, "\"component\": \"ClothRoll\", " + rFields); }

// A triangle in a glTF file with its buffer in a file beside it; rChange edits the document text.
std::vector<std::pair<std::string, std::string>> Triangle(const std::string& rName, const std::vector<uint16_t>& rIndices,
                                                          const std::function<void(std::string&)>& rChange = nullptr) {
  // Three corners in the plane y = 0, matching the min and max written in the accessor below. Nine
  // floats of 4 bytes make 36 bytes, which is why the index accessor starts at byteOffset 36.
  const float positions[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::string bin(sizeof positions, '\0');
  std::memcpy(bin.data(), positions, sizeof positions);
  // Each index adds 2 bytes directly behind the positions. Three of them bring the buffer to 42
  // bytes, and the padding below rounds that up to 44, the byteLength the document then states.
  for (uint16_t index : rIndices) bin.append(reinterpret_cast<const char*>(&index), sizeof index);
  while (bin.size() % 4 != 0) bin.push_back('\0');
  // One buffer view spans the whole buffer, and the two accessors split it by their own offsets.
  // The lengths and the index count are computed from the data, so the document agrees with its
  // buffer until rChange breaks it. Component type 5126 is glTF's code for a 32-bit float and 5123
  // for an unsigned 16-bit integer.
  std::string document = R"({ "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Sheet", "mesh": 0}],
  "meshes": [{"name": "Sheet", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
  "buffers": [{"uri": ")" + rName + R"(.bin", "byteLength": )" + std::to_string(bin.size()) + R"(}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": )" + std::to_string(bin.size()) + R"(}],
  "accessors": [
    {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,0,1]},
    {"bufferView": 0, "byteOffset": 36, "componentType": 5123, "count": )" + std::to_string(rIndices.size()) + R"(, "type": "SCALAR"}] })";
  // Runs on the finished document only; the buffer file keeps its size and contents, so an edit
  // here sets the two against each other. An empty function leaves the document as built, and the
  // fault then has to come from rIndices.
  if (rChange) rChange(document);
  // The buffer's uri is relative to the glTF file, so both go into the same folder. The scene
  // names the model by its path below the asset folder, extension included, and has a single
  // component, which puts the fault at /roots/0/components/0/model.
  return {{"Broken/" + rName + ".gltf", document},
          {"Broken/" + rName + ".bin", bin},
          {"Scenes/" + rName + ".json", R"({ "roots": [ { "name": "Client", "components": [ { "type": "Model", "model": "Broken/)" + rName + R"(.gltf" } ] } ] })"}};
}

// Changes the first match only and, unlike Level5, leaves the text as it was when there is none.
// The case then fails later, at the comparison of the error lines, because the expected fault
// never reached the document.
void Replace(std::string& rText, const std::string& rFrom, const std::string& rTo) {
  const size_t at = rText.find(rFrom);
  if (at != std::string::npos) rText.replace(at, rFrom.size(), rTo);
}

// A picture shown by a sprite renderer in a scene of its own.
std::vector<std::pair<std::string, std::string>> Picture(const std::string& rName, const std::string& rPng) {
  // The scene names the sprite without its extension while the file on disk has one. The expected
  // lines show both forms: 'Broken/X' for what the scene asked for and assets/Broken/X.png for the
  // file that was read.
  return {{"Broken/" + rName + ".png", rPng},
          {"Scenes/" + rName + ".json", R"({ "roots": [ { "name": "Shelf", "components": [ { "type": "SpriteRenderer", "sprite": "Broken/)" + rName + R"(" } ] } ] })"}};
}

// A WAV file: "RIFF", "WAVE", a fmt chunk (PCM unless told otherwise) and a data chunk that says it
// holds rClaimed bytes and holds rHeld.
std::string Wav(uint32_t rClaimed, uint32_t rHeld, uint16_t rEncoding = 1, uint16_t rChannels = 1, uint32_t rRate = 44100) {
  // The header comes to 44 bytes whatever the arguments, and rHeld zero bytes follow.
  // Wav(1'000'000, 100) is thus a file of 144 bytes whose data chunk announces a million.
  std::string bytes;
  // Appends the value's bytes in the host's order. WAV fields are little-endian, so the header
  // comes out right on a little-endian host.
  const auto put32 = [&](uint32_t rValue) { bytes.append(reinterpret_cast<const char*>(&rValue), 4); };
  const auto put16 = [&](uint16_t rValue) { bytes.append(reinterpret_cast<const char*>(&rValue), 2); };
  bytes += "RIFF";
  // The RIFF size counts everything after its own 8 bytes: 36 bytes of header plus the samples.
  // The sum is unsigned and wraps, so for a claim of 0xFFFFFFF0 it reads 20; the expected error
  // still concerns the data chunk's own claim.
  put32(36 + rClaimed);
  bytes += "WAVEfmt ";
  // Size of the fmt chunk's body, the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
  put32(16);
  put16(rEncoding);
  put16(rChannels);
  put32(rRate);
  // Bytes per second, at 2 bytes a sample: 44100 * 1 * 2 = 88200 with the defaults. The block size
  // and the 16 bits written next follow from the same sample size and must change with it.
  put32(rRate * rChannels * 2);
  put16(static_cast<uint16_t>(rChannels * 2));
  put16(16);
  bytes += "data";
  // The claim and the content part ways here: the chunk size comes from rClaimed, while the bytes
  // appended after it come from rHeld. With equal values the data chunk is consistent, as in the
  // row whose fault is its encoding.
  put32(rClaimed);
  bytes.append(rHeld, '\0');
  return bytes;
}

// rClothAmount is pasted in as JSON text, so a row can carry a number or, with its own quotes, the
// string "3". Each row gets the same value, yet the expected error names /mInfos/0 alone: the
// reader has to stop at the first bad row to cost one line.
std::string LevelTableRows(size_t rRows, const std::string& rClothAmount = "3") {
  std::string text = R"({ "mInfos": [)";
  for (size_t i = 0; i < rRows; ++i) {
    text += std::string(i == 0 ? "" : ",") + R"({ "targetSprite": "Sprites/Garments/ScarfRed", "clothAmount": )" + rClothAmount + "}";
  }
  return text + "] }";
}

// Builds JSON lists with a comma between the parts, and also the long pointer of the DeepNesting
// row. There HigherClothes is itself the 8th level of nesting, so 511 - 6 = 505 steps of "/0" lead
// to level 513, the first one past the limit of 512.
std::string Repeated(const std::string& rPart, size_t rCount, const std::string& rBetween = "") {
  std::string text;
  for (size_t i = 0; i < rCount; ++i) text += (i == 0 ? "" : rBetween) + rPart;
  return text;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// A scene document of more than the 8 MiB a document may be (its bytes are mostly spaces).
const std::string& Padded() {
  // 9 << 20 is 9437184 spaces, and the 15 other characters bring the text to 9437199 bytes against
  // a limit of 8388608. It is still well-formed JSON, so size is its only fault. The static keeps
  // one copy, which both the file and the expected message use.
  static const std::string text = R"({ "roots": [] )" + std::string(size_t{9} << 20, ' ') + "}";
  return text;
}

Files Scene(const char* rName, const std::string& rText) { return {{std::string("Scenes/") + rName + ".json", rText}}; }

// The expected lines name files from the assets folder down, not by the full path of the scratch
// folder, which keeps them the same from run to run.
const std::string kLevel = "assets/Scenes/";
// Points at the roll entry of Band in level 5 as shipped; Band's sheet is the next entry,
// override/1. It holds only for rows that add no root: Level5With puts its object first, so the
// new object is /roots/0 and the shipped roots move up by one.
const std::string kBand = "/roots/2/children/0/override/0";

// Called twice, once to instantiate the tests and once to write the files, so it has to return the
// same rows each time. In the rows about solver size the vertex count is one more than the cells
// along each side: 600 x 600 cells give 601 * 601 = 361201, and 1000 x 300 give 1001 * 301 =
// 301301.
std::vector<BrokenCase> Cases() {
  return {
      // --- references and layering ---
      {"DanglingReference", ELoad::RefusedScene,
       [] { return Scene("DanglingReference", Level5(R"({ "ref": "../Fringe" })", R"({ "ref": "../Hem" })")); },
       kLevel + "DanglingReference.json: " + kBand + "/HigherClothes/1: reference '../Hem' points to no object"},
      {"HigherClothesInACircle", ELoad::RefusedScene,
       [] { return Scene("HigherClothesInACircle", Level5(kStripesAbove, R"("length": 12, "width": 4, "HigherClothes": [{ "ref": "../Band" }])")); },
       kLevel + "HigherClothesInACircle.json: " + kBand + "/HigherClothes/0: the rolls lie above one another in a circle "
                "('Rolls/Band' -> 'Rolls/Stripes' -> 'Rolls/Band', each listing the next in HigherClothes); no order of presses could layer them"},
      {"HigherClothesInACircleOfThree", ELoad::RefusedScene,
       [] {
         // Band already lists Stripes as shipped. This edit makes Stripes list Fringe, and the
         // next makes Fringe list Band, which closes the circle.
         std::string text = Level5(kStripesAbove, R"("length": 12, "width": 4, "HigherClothes": [{ "ref": "../Fringe" }])");
         Replace(text, R"("length": 14, "width": 6, "HigherClothes": [])", R"("length": 14, "width": 6, "HigherClothes": [{ "ref": "../Band" }])");
         return Scene("HigherClothesInACircleOfThree", text);
       },
       kLevel + "HigherClothesInACircleOfThree.json: " + kBand + "/HigherClothes/0: the rolls lie above one another in a circle "
                "('Rolls/Band' -> 'Rolls/Stripes' -> 'Rolls/Fringe' -> 'Rolls/Band', each listing the next in HigherClothes); "
                "no order of presses could layer them"},
      {"HigherClothesLeadingIntoACircle", ELoad::RefusedScene,
       [] {
         // Here the circle is Stripes and Fringe only. Band lists Stripes but is listed by
         // neither, so the error is placed at Band's first reference, says "leads to", and leaves
         // Band out of the chain it prints.
         std::string text = Level5(kStripesAbove, R"("length": 12, "width": 4, "HigherClothes": [{ "ref": "../Fringe" }])");
         Replace(text, R"("length": 14, "width": 6, "HigherClothes": [])", R"("length": 14, "width": 6, "HigherClothes": [{ "ref": "../Stripes" }])");
         return Scene("HigherClothesLeadingIntoACircle", text);
       },
       kLevel + "HigherClothesLeadingIntoACircle.json: " + kBand + "/HigherClothes/0: leads to rolls that lie above one another in a circle "
                "('Rolls/Stripes' -> 'Rolls/Fringe' -> 'Rolls/Stripes', each listing the next in HigherClothes); "
                "no order of presses could layer them"},
      {"RollAboveItself", ELoad::RefusedScene,
       [] { return Scene("RollAboveItself", Level5(kStripesAbove, R"("length": 12, "width": 4, "HigherClothes": [{ "ref": "../Stripes" }])")); },
       // Band, written first, lists Stripes: the walk from Band is where the fault is met.
       kLevel + "RollAboveItself.json: " + kBand + "/HigherClothes/0: leads to 'Rolls/Stripes', which lists itself among the rolls above it"},
      {"FirstRollAboveItself", ELoad::RefusedScene,
       [] { return Scene("FirstRollAboveItself", BandRoll(R"("length": 24, "width": 10, "HigherClothes": [{ "ref": "../Band" }])")); },
       kLevel + "FirstRollAboveItself.json: " + kBand + "/HigherClothes/0: the roll lists itself among the rolls above it"},
      {"TemplatePlacesItself", ELoad::RefusedScene,
       [] {
         // The scene itself is sound apart from placing this template, so the error names the
         // template's file and a pointer inside it, not the scene.
         return Files{{"Broken/Loop.json", R"({ "name": "Loop", "children": [ { "template": "Broken/Loop" } ] })"},
                      {"Scenes/TemplatePlacesItself.json", Level5With(R"({ "template": "Broken/Loop" })")}};
       },
       "assets/Broken/Loop.json: /children/0/template: cannot place template 'Broken/Loop': template 'Broken/Loop' refers to itself"},
      {"TemplatesPlaceEachOther", ELoad::RefusedScene,
       [] {
         // The scene places LoopA, which places LoopB. The loop closes where LoopB asks for LoopA
         // again, so LoopB.json is the file named in the error.
         return Files{{"Broken/LoopA.json", R"({ "name": "A", "children": [ { "template": "Broken/LoopB" } ] })"},
                      {"Broken/LoopB.json", R"({ "name": "B", "children": [ { "template": "Broken/LoopA" } ] })"},
                      {"Scenes/TemplatesPlaceEachOther.json", Level5With(R"({ "template": "Broken/LoopA" })")}};
       },
       "assets/Broken/LoopB.json: /children/0/template: cannot place template 'Broken/LoopA': templates refer to each other in a loop: "
       "Broken/LoopA -> Broken/LoopB -> Broken/LoopA"},

      // --- sizes a document asks for ---
      {"RollLengthOfABillion", ELoad::RefusedScene,
       [] { return Scene("RollLengthOfABillion", BandRoll(R"("length": 1000000000, "width": 10, "HigherClothes": [])")); },
       kLevel + "RollLengthOfABillion.json: " + kBand + "/length: must be a count of cells from 0 to 1000, got 1000000000"},
      {"NegativeWidth", ELoad::RefusedScene,
       [] { return Scene("NegativeWidth", Level5(kBandSheet, R"("component": "ClothMeshCreate", "length": 24, "width": -10 })")); },
       kLevel + "NegativeWidth.json: /roots/2/children/0/override/1/width: must be a count of cells from 0 to 1000, got -10"},
      {"SheetOfAHundredMillionVertices", ELoad::RefusedScene,
       [] { return Scene("SheetOfAHundredMillionVertices", Level5(kBandSheet, R"("component": "ClothMeshCreate", "length": 9999, "width": 9999 })")); },
       kLevel + "SheetOfAHundredMillionVertices.json: /roots/2/children/0/override/1/length: must be a count of cells from 0 to 1000, got 9999"},
      {"SheetPastTheSolver", ELoad::RefusedScene,
       [] { return Scene("SheetPastTheSolver", Level5(kBandSheet, R"("component": "ClothMeshCreate", "length": 600, "width": 600 })")); },
       kLevel + "SheetPastTheSolver.json: /roots/2/children/0/override/1/length: a sheet of 600 x 600 cells has 361201 vertices, "
                "more than the cloth solver simulates (262144)"},
      {"RollPastTheSolver", ELoad::RefusedScene,
       [] { return Scene("RollPastTheSolver", BandRoll(R"("length": 1000, "width": 300, "HigherClothes": [])")); },
       kLevel + "RollPastTheSolver.json: " + kBand + "/length: a sheet of 1000 x 300 cells has 301301 vertices, "
                "more than the cloth solver simulates (262144)"},
      {"SolverPassesPastTheSolver", ELoad::RefusedScene,
       [] {
         // The new entry goes in front of the first override list in the document, which belongs
         // to the first root, hence /roots/0/override/0. The trailing comma joins it to the
         // entries already there.
         return Scene("SolverPassesPastTheSolver",
                      Level5(R"("override": [)", R"("override": [ { "path": "Solver", "component": "ClothSolver", "substeps": 80 },)"));
       },
       kLevel + "SolverPassesPastTheSolver.json: /roots/0/override/0/substeps: must be from 1 to 64, got 80"},
      {"ParticleCountOfABillion", ELoad::RefusedScene,
       [] {
         return Scene("ParticleCountOfABillion",
                      Level5With(R"({ "name": "Sparks", "components": [ { "type": "ParticleSystem", "maxParticles": 1000000000 } ] })"));
       },
       kLevel + "ParticleCountOfABillion.json: /roots/0/components/0/maxParticles: must lie in 1..100000, got 1000000000"},
      {"EmissionRateOfABillion", ELoad::RefusedScene,
       [] {
         return Scene("EmissionRateOfABillion",
                      Level5With(R"({ "name": "Sparks", "components": [ { "type": "ParticleSystem", "rate": 1e9 } ] })"));
       },
       kLevel + "EmissionRateOfABillion.json: /roots/0/components/0/rate: must be at most 1e+06 births a second, got 1e+09"},
      {"FontSizeOfAMillion", ELoad::RefusedScene,
       [] { return Scene("FontSizeOfAMillion", Level5With(R"({ "name": "Sign", "components": [ { "type": "Text", "text": "SALE", "size": 1000000 } ] })")); },
       kLevel + "FontSizeOfAMillion.json: /roots/0/components/0/size: font size 1000000 must be at most 1000"},
      {"HugeArray", ELoad::RefusedScene,
       [] { return Scene("HugeArray", BandRoll(R"("HigherClothes": [)" + Repeated(R"({ "ref": "../Stripes" })", 70'000, ",") + "]")); },
       kLevel + "HugeArray.json: " + kBand + "/HigherClothes: a list of 70000 elements, more than a field may hold (65536)"},
      {"HugeString", ELoad::RefusedScene,
       [] { return Scene("HugeString", Level5With(R"({ "name": ")" + std::string(70'000, 'x') + R"(" })")); },
       kLevel + "HugeString.json: /roots/0/name: a string of 70000 bytes, longer than a field may hold (65536)"},
      {"DeepNesting", ELoad::RefusedScene,
       [] { return Scene("DeepNesting", BandRoll(R"("HigherClothes": )" + std::string(600, '[') + std::string(600, ']'))); },
       kLevel + "DeepNesting.json: " + kBand + "/HigherClothes" + Repeated("/0", 511 - 6) +
           ": arrays and objects nest deeper than 512 levels here; no document of the game needs that many"},
      {"DocumentPastTheSizeBound", ELoad::RefusedScene, [] { return Scene("DocumentPastTheSizeBound", Padded()); },
       kLevel + "DocumentPastTheSizeBound.json: the document is " + std::to_string(Padded().size()) +
           " bytes, more than a document may be (8388608)"},

      // --- wrong types and damaged text ---
      {"StringForNumber", ELoad::RefusedScene,
       [] { return Scene("StringForNumber", BandRoll(R"("length": "24", "width": 10, "HigherClothes": [])")); },
       kLevel + "StringForNumber.json: " + kBand + "/length: expected an integer, got a string"},
      {"ObjectForArray", ELoad::RefusedScene,
       [] { return Scene("ObjectForArray", BandRoll(R"("length": 24, "width": 10, "HigherClothes": { "ref": "../Stripes" })")); },
       kLevel + "ObjectForArray.json: " + kBand + "/HigherClothes: expected an array, got an object"},
      {"CutInTheMiddle", ELoad::RefusedScene,
       [] { return Scene("CutInTheMiddle", "{ \"roots\": [\n  { \"name\": \"Rolls\", \"children\": [\n    { \"template\": \"Templates/Ro"); },
       kLevel + "CutInTheMiddle.json: line 3, column 32: malformed JSON: syntax error while parsing value - invalid string: "
                "missing closing quote; last read: '\"Templates/Ro'"},
      {"EmptyFile", ELoad::RefusedScene, [] { return Scene("EmptyFile", ""); },
       kLevel + "EmptyFile.json: line 1, column 1: malformed JSON: syntax error while parsing value - unexpected end of input; "
                "expected '[', '{', or a literal"},

      // --- pictures and models: the document loads, the content is the placeholder ---
      {"PngClaimingAHundredThousandSquare", ELoad::PlaceholderScene,
       [] { return Picture("PngClaimingAHundredThousandSquare", enginetest::PngBytes::Text(enginetest::PngBytes::Make(100'000, 100'000, true))); },
       kLevel + "PngClaimingAHundredThousandSquare.json: /roots/0/components/0/sprite: cannot load 'Broken/PngClaimingAHundredThousandSquare': "
                "assets/Broken/PngClaimingAHundredThousandSquare.png: the image is 100000x100000 pixels; a sprite is at most 4096 on a side; "
                "drawn as the magenta placeholder"},
      {"PngHoldingLessThanItsHeaderSays", ELoad::PlaceholderScene,
       [] {
         // Only the first half of the bytes is kept, so the file still announces 64 x 64 pixels at
         // its start but runs out before it has delivered them.
         const std::string png = enginetest::PngBytes::Text(enginetest::PngBytes::Make(64, 64));
         return Picture("PngHoldingLessThanItsHeaderSays", png.substr(0, png.size() / 2));
       },
       kLevel + "PngHoldingLessThanItsHeaderSays.json: /roots/0/components/0/sprite: cannot load 'Broken/PngHoldingLessThanItsHeaderSays': "
                "assets/Broken/PngHoldingLessThanItsHeaderSays.png: not a readable PNG (the file ends before its pixels do); "
                "drawn as the magenta placeholder"},
      {"GltfIndexPastItsVertices", ELoad::PlaceholderScene, [] { return Triangle("GltfIndexPastItsVertices", {0, 1, 7}); },
       kLevel + "GltfIndexPastItsVertices.json: /roots/0/components/0/model: cannot load 'Broken/GltfIndexPastItsVertices.gltf': "
                "assets/Broken/GltfIndexPastItsVertices.gltf: mesh 'Sheet' primitive 0: index 7 is past its 3 vertices; "
                "drawn as the magenta placeholder"},
      {"GltfAccessorPastItsBuffer", ELoad::PlaceholderScene,
       [] {
         return Triangle("GltfAccessorPastItsBuffer", {0, 1, 2}, [](std::string& rText) {
           // The index accessor also has a count of 3, so the type is part of the search to reach
           // the positions. 300 vertices of 12 bytes would need 3600 bytes, and the buffer holds
           // 44.
           Replace(rText, R"("count": 3, "type": "VEC3")", R"("count": 300, "type": "VEC3")");
         });
       },
       kLevel + "GltfAccessorPastItsBuffer.json: /roots/0/components/0/model: cannot load 'Broken/GltfAccessorPastItsBuffer.gltf': "
                "assets/Broken/GltfAccessorPastItsBuffer.gltf: mesh 'Sheet' primitive 0 POSITION: accessor 0 reaches past the end of its buffer; "
                "drawn as the magenta placeholder"},
      {"GltfBadBufferView", ELoad::PlaceholderScene,
       [] {
         return Triangle("GltfBadBufferView", {0, 1, 2}, [](std::string& rText) {
           // Both accessors use buffer view 0, so the offset of 36 is what picks out the second
           // one, accessor[1] in the error. The document has a single view, which makes 5 an index
           // to nothing.
           Replace(rText, R"({"bufferView": 0, "byteOffset": 36)", R"({"bufferView": 5, "byteOffset": 36)");
         });
       },
       kLevel + "GltfBadBufferView.json: /roots/0/components/0/model: cannot load 'Broken/GltfBadBufferView.gltf': "
                "assets/Broken/GltfBadBufferView.gltf: not a readable glTF file (accessor[1] invalid bufferView); "
                "drawn as the magenta placeholder"},

      // --- the level table ---
      {"LevelTableClothAmountOfABillion", ELoad::LevelTable,
       [] { return Files{{"Broken/LevelTableClothAmountOfABillion.json", LevelTableRows(30, "1000000000")}}; },
       "assets/Broken/LevelTableClothAmountOfABillion.json: /mInfos/0/clothAmount: clothAmount 1000000000 is more rolls than a level can hold (100)"},
      {"LevelTableOfAThousandAndOneRows", ELoad::LevelTable,
       [] { return Files{{"Broken/LevelTableOfAThousandAndOneRows.json", LevelTableRows(1001)}}; },
       "assets/Broken/LevelTableOfAThousandAndOneRows.json: /mInfos: 1001 rows, more than a level table may have (1000)"},
      {"LevelTableStringForNumber", ELoad::LevelTable,
       [] { return Files{{"Broken/LevelTableStringForNumber.json", LevelTableRows(30, "\"3\"")}}; },
       "assets/Broken/LevelTableStringForNumber.json: /mInfos/0/clothAmount: expected an integer, got a string"},
      {"LevelTableObjectForArray", ELoad::LevelTable,
       [] { return Files{{"Broken/LevelTableObjectForArray.json", R"({ "mInfos": { "targetSprite": "Sprites/Garments/ScarfRed", "clothAmount": 3 } })"}}; },
       "assets/Broken/LevelTableObjectForArray.json: /mInfos: expected an array, got an object"},

      // --- sounds ---
      {"WavClaimingMoreThanItHolds", ELoad::SoundCue, [] { return Files{{"Sounds/WavClaimingMoreThanItHolds.wav", Wav(1'000'000, 100)}}; },
       "assets/Sounds/WavClaimingMoreThanItHolds.wav: chunk 'data' claims 1000000 bytes but the file ends after 100"},
      {"WavClaimingFourGigabytes", ELoad::SoundCue, [] { return Files{{"Sounds/WavClaimingFourGigabytes.wav", Wav(0xFFFFFFF0u, 64)}}; },
       "assets/Sounds/WavClaimingFourGigabytes.wav: chunk 'data' claims 4294967280 bytes but the file ends after 64"},
      {"WavThatIsNotPcm", ELoad::SoundCue, [] { return Files{{"Sounds/WavThatIsNotPcm.wav", Wav(64, 64, 3)}}; },
       "assets/Sounds/WavThatIsNotPcm.wav: encoding 3 is not uncompressed PCM (1)"},
      {"WavCutAfterItsHeader", ELoad::SoundCue, [] { return Files{{"Sounds/WavCutAfterItsHeader.wav", Wav(64, 64).substr(0, 12)}}; },
       "assets/Sounds/WavCutAfterItsHeader.wav: no \"data\" chunk (no samples)"},
      {"EmptyWav", ELoad::SoundCue, [] { return Files{{"Sounds/EmptyWav.wav", ""}}; },
       "assets/Sounds/EmptyWav.wav: not a WAV file (no RIFF/WAVE header)"},
  };
}

// The shipped templates, materials and sprites, and every case's files, in one asset folder.
class BrokenAssets : public enginetest::WorldTest, public ::testing::WithParamInterface<BrokenCase> {
 public:
  // Runs once, before the first test of the suite. The files of all rows share one folder, so
  // their paths must not collide; the rows ensure this by building the paths from their own names
  // or from names no other row uses.
  static void SetUpTestSuite() {
    sFolder = std::make_unique<testsupport::TempFolder>("tailor-broken");
    const fs::path root = sFolder->Path() / "assets";
    fs::create_directories(root);
    // What level 5 and the tables refer to has to be there, or a missing template or sprite would
    // add errors of its own. Scenes is left out: the folder gets only Start and the rows' own
    // scenes. A shipped folder that does not exist makes the copy throw.
    for (const char* folder : {"Templates", "Materials", "Sprites", "Patterns", "GameData", "Data"}) {
      fs::copy(fs::path(TAILOR_ASSETS_DIR) / folder, root / folder, fs::copy_options::recursive);
    }
    // The scene each test starts from. Its one root with a known name lets the test tell
    // afterwards that the same scene is still in place.
    Write(root / "Scenes/Start.json", R"({ "roots": [ { "name": "Stage" } ] })");
    for (const BrokenCase& c : Cases()) {
      for (const auto& [path, bytes] : c.files()) Write(root / path, bytes);
    }
  }
  static void TearDownTestSuite() { sFolder.reset(); }

 protected:
  static void Write(const fs::path& rFile, const std::string& rBytes) {
    // Creates Scenes, Broken and Sounds as the first file for each arrives, so a row can use a new
    // folder without further set-up.
    fs::create_directories(rFile.parent_path());
    // Binary mode keeps newline translation on Windows from altering the PNG, WAV and buffer bytes
    // or the sizes the errors quote. The stream is a temporary, so the file is closed before the
    // function returns.
    std::ofstream(rFile, std::ios::binary) << rBytes;
  }

  // Takes error lines only, in the order they were logged. The info line about a scene that failed
  // to load is checked separately and does not count towards the one error allowed.
  std::vector<std::string> Errors() const {
    std::vector<std::string> lines;
    for (const eng::LogLine& line : log.Lines()) {
      if (line.level == eng::ELogLevel::Error) lines.push_back(line.message);
    }
    return lines;
  }

  // Shared by the whole suite: filled by the set-up, only read by the tests, and released after
  // the last of them.
  static inline std::unique_ptr<testsupport::TempFolder> sFolder;
};

// Settles in the Start scene, notes how many objects and cached assets there are, clears the log,
// meets the broken file in the row's way, and then compares. The order matters: counts or log
// lines taken before Start has settled would mix its own loading into the result.
TEST_P(BrokenAssets, CostOneErrorLineNamingFilePlaceAndReasonAndLeaveNothingBehind) {
  const BrokenCase& c = GetParam();
  gametest::RegisterGameTypes();
  eng::ResourcesStore store(world, sFolder->Path() / "assets");
  eng::AssetSceneSource scenes(store);
  // Rows for level tables and sounds have no scene file under their name. It is listed all the
  // same and does no harm, because those branches never load it.
  scenes.SetScenes({"Start", c.name});
  world.SetSceneSource(&scenes);
  ASSERT_TRUE(world.LoadScene("Start"));
  Frame();
  ASSERT_EQ(world.ActiveSceneName(), "Start");
  // Drops what Start does not use before the assets are counted. Otherwise leftovers could
  // disappear between the two counts and hide an asset that a refused scene left behind.
  store.UnloadUnused();
  const uint32_t liveBefore = eng::Tracked::LiveCount();
  const int cachedBefore = store.LoadedCount();
  // From here on the log holds only what the broken file causes, which the comparison at the end
  // relies on.
  log.Clear();

  switch (c.load) {
    case ELoad::RefusedScene:
      // True even for a scene that will be refused: the call only takes the request, and the
      // outcome shows after the next frame.
      ASSERT_TRUE(world.LoadScene(c.name));
      Frame();
      EXPECT_EQ(world.ActiveSceneName(), "Start");
      EXPECT_NE(world.FindObject("Stage"), nullptr);
      // Start has exactly one root, so a second one would be a piece of the refused scene that got
      // into the world.
      EXPECT_EQ(world.Roots().size(), 1u);
      // Counts tracked objects whether or not the world can reach them, so it also catches
      // half-built ones that the checks on the name and the roots would miss.
      EXPECT_EQ(eng::Tracked::LiveCount(), liveBefore) << "a refused scene leaves no object or component alive";
      EXPECT_EQ(store.LoadedCount(), cachedBefore) << "a refused scene takes back what it put in the caches";
      // Logged as info on purpose for this check: as an error it would be a second error line and
      // fail the comparison below.
      EXPECT_TRUE(log.Contains("scene '" + std::string(c.name) + "' failed to load; the current scene stays", eng::ELogLevel::Info));
      break;
    case ELoad::PlaceholderScene:
      ASSERT_TRUE(world.LoadScene(c.name));
      Frame();
      // The counts are not compared in this branch, since the scene really does replace Start and
      // brings its own objects and assets.
      EXPECT_EQ(world.ActiveSceneName(), c.name) << "what cannot be read is drawn as the placeholder";
      break;
    case ELoad::LevelTable:
      // The table is named without its extension, while the error names the .json file. No frame
      // is needed, as the reader answers at once.
      EXPECT_EQ(AllLevelsInfo::Read(store, std::string("Broken/") + c.name), nullptr);
      EXPECT_EQ(eng::Tracked::LiveCount(), liveBefore);
      break;
    case ELoad::SoundCue: {
      eng::Audio& audio = eng::Audio::Of(world);
      audio.SetClipSource(&store);
      EXPECT_FALSE(audio.PlaySound(c.name));
      // Played a second time to show that the failure is reported once: a second error line would
      // break the comparison at the end.
      EXPECT_FALSE(audio.PlaySound(c.name)) << "a cue that cannot play stays quiet";
      // The store is a local of this test, so the audio is detached from it before it goes out of
      // scope.
      audio.SetClipSource(nullptr);
      EXPECT_EQ(store.LoadedCount(), cachedBefore);
      break;
    }
  }
  // Compares the whole list, so a missing line, an extra one or a different wording each fail the
  // test, whichever branch ran.
  EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
}

// The lambda names each test after its row, so a single broken file can be picked with a gtest
// filter; the default would be a bare index that shifts when rows are added.
INSTANTIATE_TEST_SUITE_P(Game, BrokenAssets, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BrokenCase>& rInfo) { return std::string(rInfo.param.name); });

}  // namespace
