// What a document or an asset file may ask for: files past their kind's size are refused from their
// size alone, nesting past the bound is refused where it goes too deep, strings and lists past theirs
// at the field; and whole-component checks, which see every field of the document read, run once per
// component at the entry that last changed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "assets_fixture.h"
#include "engine/assets/asset_files.h"
#include "engine/audio/sound_clip.h"
#include "engine/scene3d/scene3d.h"
#include "engine/ui/ui_fields.h"

namespace {

namespace fs = std::filesystem;
using enginetest::AssetsTest;

class AssetCaps : public AssetsTest {
 protected:
  AssetCaps() {
    eng::RegisterUiComponents();
    eng::RegisterSceneComponents();
    eng::RegisterAudioAssets();
  }

  // A file of rBytes bytes that takes no disk: its size alone must refuse it.
  void Sparse(const std::string& rFile, uint64_t rBytes) const {
    files.Write(rFile, "");
    fs::resize_file(files.Root() / rFile, rBytes);
  }
};

TEST_F(AssetCaps, FilesPastTheirKindsBoundAreRefusedFromTheirSize) {
  struct Case {
    const char* file;
    uint64_t bytes;
    std::function<bool(eng::ResourcesStore&)> loads;
    std::string error;
  };
  const std::string past = " bytes, more than a file of its kind may be (";
  const Case cases[] = {
      {"Big.json", eng::assetfiles::kMaxDocumentBytes + 1, [](eng::ResourcesStore& rStore) { return rStore.LoadTemplate("Big") != nullptr; },
       "assets/Big.json: the document is 8388609 bytes, more than a document may be (8388608)"},
      {"Table.json", eng::assetfiles::kMaxDocumentBytes + 1, [](eng::ResourcesStore& rStore) { return rStore.LoadTable("Table") != nullptr; },
       "assets/Table.json: the document is 8388609 bytes, more than a document may be (8388608)"},
      {"Big.png", eng::kMaxSpriteFileBytes + 1, [](eng::ResourcesStore& rStore) { return rStore.LoadAsset<eng::Sprite>("Big") != nullptr; },
       "assets/Big.png: the file is 67108865" + past + "67108864)"},
      {"Big.wav", eng::kMaxSoundFileBytes + 1, [](eng::ResourcesStore& rStore) { return rStore.LoadAsset<eng::SoundClip>("Big") != nullptr; },
       "assets/Big.wav: the file is 116248577" + past + "116248576)"},
      {"Big.glb", eng::kMaxModelFileBytes + 1,
       [](eng::ResourcesStore& rStore) { return rStore.LoadAsset<eng::GltfModel>("Big.glb") != nullptr; },
       "assets/Big.glb: the file is 67108865" + past + "67108864)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    log.Clear();
    Sparse(c.file, c.bytes);
    EXPECT_FALSE(c.loads(store));
    EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
  }
}

TEST_F(AssetCaps, AModelsBufferFilePastTheBoundIsRefusedFromItsSize) {
  Sparse("Models/Big.bin", eng::kMaxModelFileBytes + 1);
  files.Write("Models/Big.gltf", R"({ "asset": {"version": "2.0"}, "buffers": [{"uri": "Big.bin", "byteLength": 67108865}] })");
  EXPECT_EQ(store.LoadAsset<eng::GltfModel>("Models/Big.gltf"), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("assets/Models/Big.gltf: not a readable glTF file (", 0), 0u) << Errors()[0];
  EXPECT_NE(Errors()[0].find("Big.bin': the file is 67108865 bytes, more than a file of its kind may be (67108864)"), std::string::npos)
      << Errors()[0];
}

// Arrays inside arrays: the bound's depth parses, one more is refused at the value that opens it.
TEST_F(AssetCaps, NestingIsRefusedAtTheValueThatGoesOneLevelTooDeep) {
  const size_t bound = eng::assetfiles::kMaxDocumentNesting;
  files.Write("Tables/AtTheBound.json", std::string(bound, '[') + std::string(bound, ']'));
  files.Write("Tables/PastTheBound.json", std::string(bound + 1, '[') + std::string(bound + 1, ']'));
  EXPECT_NE(store.LoadTable("Tables/AtTheBound"), nullptr);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(store.LoadTable("Tables/PastTheBound"), nullptr);
  std::string pointer;
  for (size_t i = 0; i < bound; ++i) pointer += "/0";
  EXPECT_EQ(Errors(), std::vector<std::string>{"assets/Tables/PastTheBound.json: " + pointer + ": arrays and objects nest deeper than 512 "
                                               "levels here; no document of the game needs that many"});
  // The place is the value that opened the level too many, wherever it is in the tree.
  log.Clear();
  files.Write("Tables/Wide.json", R"({ "rows": [1, 2, )" + std::string(bound - 1, '[') + std::string(bound - 1, ']') + "] }");
  EXPECT_EQ(store.LoadTable("Tables/Wide"), nullptr);
  std::string deep = "/rows/2";
  for (size_t i = 0; i + 2 < bound; ++i) deep += "/0";
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("assets/Tables/Wide.json: " + deep + ": arrays and objects nest", 0), 0u) << Errors()[0];
}

TEST_F(AssetCaps, StringsAndListsAreHeldToTheirBoundAtTheField) {
  struct Case {
    const char* name;
    std::string fields;
    std::string error;  // empty: loads
  };
  const auto colours = [](size_t rCount) {
    std::string text = "[";
    for (size_t i = 0; i < rCount; ++i) text += i == 0 ? "\"#FFFFFF\"" : ",\"#FFFFFF\"";
    return text + "]";
  };
  const Case cases[] = {
      {"StringAtTheBound", R"("label": ")" + std::string(eng::kMaxFieldStringBytes, 'x') + "\"", ""},
      {"StringPastTheBound", R"("label": ")" + std::string(eng::kMaxFieldStringBytes + 1, 'x') + "\"",
       "assets/Roll.json: /components/0/label: a string of 65537 bytes, longer than a field may hold (65536)"},
      {"ListAtTheBound", R"("palette": )" + colours(eng::kMaxFieldListElements), ""},
      {"ListPastTheBound", R"("palette": )" + colours(eng::kMaxFieldListElements + 1),
       "assets/Roll.json: /components/0/palette: a list of 65537 elements, more than a field may hold (65536)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    eng::ResourcesStore fresh(world, files.Root());
    files.Write("Roll.json", R"({ "name": "Roll", "components": [ { "type": "ClothRoll", )" + c.fields + " } ] }");
    EXPECT_EQ(fresh.LoadTemplate("Roll") != nullptr, c.error.empty());
    EXPECT_EQ(Errors(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
  }
}

// --- whole-component checks ---

// A bolt's thread runs from min to max, and a bolt held by a nut must reach it: a check over two
// fields and over a component the bolt refers to.
class Bolt final : public eng::Component {
 public:
  static inline int sChecked = 0;
  int min = 0;
  int max = 0;
  eng::Ref<Bolt> nut;
};

bool CheckBolt(const Bolt& rBolt, const eng::Json& rEntry, eng::FieldReader& rReader, std::shared_ptr<void>&) {
  ++Bolt::sChecked;
  if (rBolt.min > rBolt.max) {
    auto at = rReader.Enter(rEntry.contains("max") ? "max" : "min");
    return rReader.Fail("the thread ends (" + std::to_string(rBolt.max) + ") before it starts (" + std::to_string(rBolt.min) + ")");
  }
  if (const Bolt* nut = rBolt.nut.Get(); nut != nullptr && nut->max < rBolt.min) {
    auto at = rReader.Enter("nut");
    return rReader.Fail("the nut's thread ends at " + std::to_string(nut->max) + ", short of this bolt");
  }
  return true;
}

class ComponentChecks : public AssetsTest {
 protected:
  ComponentChecks() {
    eng::RegisterComponent<Bolt>("Bolt").Field("min", &Bolt::min).Field("max", &Bolt::max).Field("nut", &Bolt::nut).Check(CheckBolt);
    files.Write("Templates/Bolt.json", R"({ "name": "Bolt", "components": [ { "type": "Bolt", "min": 1, "max": 4 } ],
      "children": [ { "name": "Head", "components": [ { "type": "Bolt", "min": 0, "max": 1 } ] } ] })");
    Bolt::sChecked = 0;
  }
};

TEST_F(ComponentChecks, RunOnceEveryFieldIsReadAtTheEntryThatLastChangedTheComponent) {
  struct Case {
    const char* name;
    std::string roots;
    std::string error;  // empty: loads
    int checked;        // how many checks ran (a placed template's two when it is read)
  };
  const Case cases[] = {
      // The nut's fields are written after the bolt that refers to it, and the check still sees them.
      {"NutWrittenLater", R"({ "name": "A", "components": [ { "type": "Bolt", "min": 3, "max": 5, "nut": { "ref": "B" } } ] },
                             { "name": "B", "components": [ { "type": "Bolt", "min": 0, "max": 6 } ] })", "", 2},
      {"NutTooShort", R"({ "name": "A", "components": [ { "type": "Bolt", "min": 3, "max": 5, "nut": { "ref": "B" } } ] },
                         { "name": "B", "components": [ { "type": "Bolt", "min": 0, "max": 2 } ] })",
       "assets/Scenes/Shop.json: /roots/0/components/0/nut: the nut's thread ends at 2, short of this bolt", 1},
      {"OwnFieldsDisagree", R"({ "name": "A", "components": [ { "type": "Bolt", "min": 3, "max": 1 } ] })",
       "assets/Scenes/Shop.json: /roots/0/components/0/max: the thread ends (1) before it starts (3)", 1},
      // A placed template was checked when it was read; only what this document changes is checked here.
      {"PlacedAsItIs", R"({ "template": "Templates/Bolt" })", "", 2},
      {"OverrideBreaksIt", R"({ "template": "Templates/Bolt", "override": [ { "path": "Head", "component": "Bolt", "max": -1 } ] })",
       "assets/Scenes/Shop.json: /roots/0/override/0/max: the thread ends (-1) before it starts (0)", 3},
      // Two overrides of one component: checked once, at the second, with both applied.
      {"TwoOverridesCheckedOnceAtTheLast",
       R"({ "template": "Templates/Bolt", "override": [ { "path": "", "component": "Bolt", "min": 9 },
                                                        { "path": "", "component": "Bolt", "max": 7 } ] })",
       "assets/Scenes/Shop.json: /roots/0/override/1/max: the thread ends (7) before it starts (9)", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    Bolt::sChecked = 0;
    eng::ResourcesStore fresh(world, files.Root());
    files.Write("Scenes/Shop.json", "{ \"roots\": [ " + c.roots + " ] }");
    const auto roots = fresh.BuildSceneDocument(world, "Scenes/Shop");
    EXPECT_EQ(roots.has_value(), c.error.empty());
    EXPECT_EQ(Errors(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    EXPECT_EQ(Bolt::sChecked, c.checked);
  }
}

}  // namespace
