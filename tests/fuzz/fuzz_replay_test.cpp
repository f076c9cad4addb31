// Every input that ever broke a fuzz target, replayed through the entry point the fuzzer calls
// (fuzz/entries), so the suite keeps each fix without clang: the entry's own promises hold (one
// error line naming the file, a damaged save kept aside, caps respected) and the error line says
// what the fault was, as printable text on one line. The inputs live in tests/data/fuzz/<target>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/ui_sprite.h"
#include "entries/fuzz_entries.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& rFile) {
  std::ifstream in(rFile, std::ios::binary);
  EXPECT_TRUE(in.good()) << rFile;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An input that broke a target, kept in tests/data/fuzz/<target>/.
std::vector<uint8_t> ReadInput(const std::string& rTarget, const std::string& rFile) {
  return ReadBytes(fs::path(TAILOR_TEST_DATA_DIR) / "fuzz" / rTarget / rFile);
}

// The fuzzers' committed seeds, fuzz/corpus/<target>/.
const fs::path kSeeds = fs::path(TAILOR_ASSETS_DIR).parent_path() / "fuzz" / "corpus";

fuzzentry::Outcome RunEntry(const std::string& rTarget, std::span<const uint8_t> rBytes) {
  if (rTarget == "document") return fuzzentry::RunDocument(rBytes);
  if (rTarget == "script") return fuzzentry::RunScript(rBytes);
  if (rTarget == "level") return fuzzentry::RunLevel(rBytes);
  if (rTarget == "prefs") return fuzzentry::RunPrefs(rBytes);
  if (rTarget == "sprite") return fuzzentry::RunSprite(rBytes);
  if (rTarget == "gltf") return fuzzentry::RunGltf(rBytes);
  if (rTarget == "wav") return fuzzentry::RunWav(rBytes);
  ADD_FAILURE() << "no fuzz target " << rTarget;
  return {};
}

bool IsPrintableLine(const std::string& rLine) {
  for (const char c : rLine) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

struct Replay {
  const char* target;
  const char* file;
  // A part of one of the error lines the input must give; nullptr when it must load without one.
  const char* line;
  // Error lines in all: the document entry loads its input twice, as a template and as a scene.
  size_t lines = 1;
};

void PrintTo(const Replay& rCase, std::ostream* rOut) { *rOut << rCase.target << "/" << rCase.file; }

class FuzzReplay : public ::testing::TestWithParam<Replay> {};

TEST_P(FuzzReplay, KeepsItsPromisesAndSaysWhatWasWrongOnOnePrintableLine) {
  const Replay c = GetParam();
  const std::vector<uint8_t> bytes = ReadInput(c.target, c.file);
  const fuzzentry::Outcome outcome = RunEntry(c.target, bytes);
  EXPECT_EQ(outcome.broken, "");
  for (const std::string& line : outcome.errors) EXPECT_TRUE(IsPrintableLine(line)) << line;
  if (c.line == nullptr) {
    EXPECT_TRUE(outcome.errors.empty()) << outcome.errors.front();
    return;
  }
  ASSERT_EQ(outcome.errors.size(), c.lines) << outcome.errors.front();
  EXPECT_TRUE(std::any_of(outcome.errors.begin(), outcome.errors.end(),
                          [&](const std::string& rLine) { return rLine.find(c.line) != std::string::npos; }))
      << outcome.errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Fuzz, FuzzReplay,
    ::testing::Values(
        // The PNG reader quotes a chunk's four bytes as they are; a newline split the error line.
        Replay{"sprite", "chunk_named_newline.png", "assets/Sprites/F.png: not a readable PNG (\\x0a    PNG chunk not known)"},
        // An empty image-data chunk was copied from the decoder's not yet allocated buffer (UB).
        Replay{"sprite", "empty_data_chunk.png", nullptr},
        // A 1 KB file whose image-data chunk claimed a gigabyte: the decoder grew its buffer to that
        // (2 GiB) before finding the bytes missing. Now the chunks are held to the file first.
        Replay{"sprite", "chunk_claiming_a_gigabyte.png", "assets/Sprites/F.png: not a readable PNG (the file ends before its pixels do)"},
        // The WAV reader quoted a chunk tag as it is: an escape sequence or a newline reached the log.
        Replay{"wav", "chunk_tag_escape.wav", "chunk '\\x1b[2J' claims 1000 bytes but the file ends after 8"},
        Replay{"wav", "chunk_tag_newline.wav", "chunk 'a\\x0ab\\x09' claims 1000 bytes"},
        // SQLite quotes a damaged schema's names in its messages: a name holding a bell and a newline reached the log raw.
        Replay{"prefs", "schema_name_newline.sqlite3", "is unreadable (malformed database schema (sql\\x07\\x0a) - orphan index); moved it to"},
        // A file with SQLite's header, no tables and a damaged first page passed as blank, unchecked: the
        // store made its table on top of the damage, and the next start moved the file aside with all
        // the session had saved. Now it is checked like any other and moved aside at once.
        Replay{"prefs", "blank_with_damaged_first_page.sqlite3",
               "is unreadable (failed its integrity check: *** in database main *** Fragmentation of 257 bytes "
               "reported as 255 on page 1); moved it to"},
        // A JSON key may hold an escaped newline; the unknown-key error printed it raw, on two lines.
        Replay{"document", "key_with_newline.json", "assets/Fuzz/A.json: /children/0/compon\\x0ats: unknown key", 2},
        // An object's name may hold one too; a roll's own check quoted it raw when the template was
        // placed (and the scene load refused the template document with its one line).
        Replay{"document", "object_name_with_newline.json", "ClothRoll 'Sleeve\\x0aCuff': there is no MeshHolder", 2}),
    [](const auto& rInfo) {
      std::string name = std::string(rInfo.param.target) + "_" + rInfo.param.file;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The fuzzers start from these seeds, real files: each keeps its entry's promises, so a fuzz run
// that aborts at once says the loader changed, not the harness.
TEST(FuzzSeeds, EveryCommittedSeedKeepsItsEntrysPromises) {
  int seeds = 0;
  for (const char* target : {"document", "script", "level", "prefs", "sprite", "gltf", "wav"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(kSeeds / target)) {
      EXPECT_EQ(RunEntry(target, ReadBytes(entry.path())).broken, "") << entry.path();
      ++seeds;
    }
  }
  EXPECT_GT(seeds, 0);
}

// The level entry really plays: the shipped first level's two rolls both get spread by its taps.
TEST(FuzzSeeds, TheLevelEntryPlaysTheFirstLevelToTheEnd) {
  const fuzzentry::Outcome outcome = RunEntry("level", ReadBytes(kSeeds / "level" / "scene_1.json"));
  EXPECT_EQ(outcome.broken, "");
  EXPECT_TRUE(outcome.errors.empty()) << outcome.errors.front();
  EXPECT_EQ(outcome.reached, 2);
}

// The empty chunk is left out, not the image: the pixels are the ones the real chunk holds.
TEST(FuzzReplaySprite, AnEmptyDataChunkChangesNothingInThePicture) {
  const std::vector<uint8_t> bytes = ReadInput("sprite", "empty_data_chunk.png");
  std::string error;
  const auto sprite = eng::DecodeSpritePng(bytes, "Sprites/F", error);
  ASSERT_NE(sprite, nullptr) << error;
  ASSERT_EQ(sprite->Width(), 2);
  ASSERT_EQ(sprite->Height(), 1);
  EXPECT_EQ(sprite->PixelAt(0, 0), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(sprite->PixelAt(1, 0).a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(sprite->PixelAt(1, 0).b, 1.0f);
}

}  // namespace
