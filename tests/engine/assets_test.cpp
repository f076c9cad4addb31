// Asset documents: every field kind read from a template, references resolved in both directions,
// object extensions, and every kind of bad document failing with one exact error line and leaving
// nothing behind.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assets_fixture.h"

namespace enginetest {
namespace {

// Compares channel by channel with EXPECT, so a wrong colour reports each channel that is off
// instead of stopping at the first. The tolerance of 1e-4 absorbs float rounding but is far below
// one 8-bit step (1/255, about 0.0039), so a hex digit pair read one too high or too low still
// fails.
void ExpectNear(const glm::vec4& rA, const glm::vec4& rB) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(rA[i], rB[i], 1e-4f) << "channel " << i;
}

// The values are chosen to hit the less obvious forms: a whole number written as 4.0 for an int, a
// palette mixing a number array with a hex string, a null inside a list of references, and a
// second stitch that gives its required count and nothing else. References are paths from the root
// that leave out the root's own name, "/" is the root itself, and the root's components name
// children that are written further down. The test below checks these values one by one, so a
// change here needs the matching change there.
constexpr const char* kMainRoll = R"({
  "name": "Main", "layer": 3,
  "transform": { "pos": [1, 2, 3], "rot": [0, 90, 0], "scale": [2, 2, 2] },
  "components": [
    { "type": "ClothRoll", "length": 30, "turns": 4.0, "folded": true, "label": "collar",
      "axis": [0, 0, 1], "tint": "#FF800080", "spool": "Large",
      "partner": { "ref": "Spool/Core" },
      "next": { "ref": "Spool", "component": "ClothRoll" },
      "pins": [ { "ref": "/" }, { "ref": "Spool/Core" }, null ],
      "palette": [ [1, 0, 0], "#00FF00" ],
      "higher": "Rolls/Collar", "clothes": [ "Rolls/Collar", "Rolls/Cuff" ], "table": "Tables/Levels",
      "stitches": [ { "count": 3, "spacing": 0.5, "anchor": { "ref": "Spool" } }, { "count": 1 } ] },
    { "type": "Needle", "sharpness": 0.25, "target": { "ref": "Spool/Core", "component": "Seam" } }
  ],
  "children": [
    { "name": "Spool", "active": false, "components": [ { "type": "ClothRoll", "length": 5, "next": null } ],
      "children": [ { "name": "Core", "components": [ { "type": "Seam", "pattern": "3x4" }, { "type": "Needle" } ] } ] },
    { "name": "Label", "patch": { "size": [520, 160] } }
  ] })";

// Tests on this fixture start with a complete set of documents that refer to each other; those
// that need more write their own files into the same folder.
class AssetDocumentTest : public AssetsTest {
 protected:
  // The base class has by now created the folder and the store and registered the component types.
  // Main names Rolls/Collar, Rolls/Cuff and Tables/Levels without the ".json", and a reference to
  // a file that is not there fails the whole load, so the four files belong together.
  AssetDocumentTest() {
    files.Write("Rolls/Main.json", kMainRoll);
    files.Write("Rolls/Collar.json", R"({ "name": "Collar", "components": [ { "type": "ClothRoll", "length": 12 } ] })");
    files.Write("Rolls/Cuff.json", R"({ "name": "Cuff" })");
    files.Write("Tables/Levels.json", R"({ "levels": [ { "clothes": 3 } ] })");
  }
};

TEST_F(AssetDocumentTest, EveryFieldKindReadsFromATemplate) {
  // The counter is static and outlives a test, so it is reset here for the zero checked at the end
  // to speak of this load alone.
  Needle::sCreated = 0;
  const eng::TemplateRef main = store.LoadTemplate("Rolls/Main");
  // ASSERT ends the test here, because the lines below dereference the template. On failure the
  // first logged error is printed, which tells why the document was refused.
  ASSERT_NE(main, nullptr) << (Errors().empty() ? "" : Errors().front());
  const eng::SceneObject& root = main->Prototype();
  EXPECT_EQ(root.Name(), "Main");
  EXPECT_EQ(root.Layer(), 3);
  EXPECT_EQ(root.GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
  // The rotation is tested by what it does to a vector: 90 degrees about Y turns +Z into +X. This
  // shows that "rot" is read in degrees and with the right sense of turn, without depending on how
  // the quaternion is stored.
  EXPECT_NEAR(glm::length(root.GetTransform().LocalRotation() * glm::vec3(0, 0, 1) - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(root.GetTransform().LocalScale(), glm::vec3(2, 2, 2));

  const eng::SceneObject* spool = root.Find("Spool");
  const eng::SceneObject* core = root.Find("Spool/Core");
  ASSERT_NE(spool, nullptr);
  ASSERT_NE(core, nullptr);
  // Only Spool is written with "active": false. ActiveSelf is an object's own flag, so Core below
  // it still says true.
  EXPECT_FALSE(spool->ActiveSelf());
  EXPECT_TRUE(core->ActiveSelf());

  const auto* roll = root.GetComponent<ClothRoll>();
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(roll->length, 30.0f);
  // Written as 4.0 in the document: a number with a fraction part of zero is accepted for an int,
  // while 2.5 is refused among the bad documents.
  EXPECT_EQ(roll->turns, 4);
  EXPECT_TRUE(roll->folded);
  EXPECT_EQ(roll->label, "collar");
  EXPECT_EQ(roll->axis, glm::vec3(0, 0, 1));
  // "#FF800080" splits into FF, 80, 00 and 80, that is 255, 128, 0 and 128. Divided by 255 this
  // gives 1, about 0.502, 0 and about 0.502, with the last pair as alpha.
  ExpectNear(roll->tint, {1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f});
  EXPECT_EQ(roll->spool, ESpool::Large);
  // Compares addresses: the reference must lead to the Core inside this very prototype. Core is
  // written after the component that names it, so the path can't be resolved while the fields are
  // first read from top to bottom.
  EXPECT_EQ(roll->partner.Get(), core);
  EXPECT_EQ(roll->next.Get(), spool->GetComponent<ClothRoll>());
  ASSERT_EQ(roll->pins.size(), 3u);
  EXPECT_EQ(roll->pins[0].Get(), &root);
  EXPECT_EQ(roll->pins[1].Get(), core);
  // The null in the list keeps its place as an empty reference instead of being dropped, which is
  // why the size above is 3.
  EXPECT_TRUE(roll->pins[2].IsNone());
  ASSERT_EQ(roll->palette.size(), 2u);
  // Both palette entries leave alpha out, one as three numbers and one as "#RRGGBB", and both get
  // an alpha of 1.
  ExpectNear(roll->palette[0], {1, 0, 0, 1});
  ExpectNear(roll->palette[1], {0, 1, 0, 1});
  // Asset references load through the store and share its cache.
  ASSERT_NE(roll->higher, nullptr);
  EXPECT_EQ(roll->higher->Path(), "Rolls/Collar");
  ASSERT_EQ(roll->clothes.size(), 2u);
  // The same path reached through two fields gives the same template, not a second copy; the
  // direct load two lines down must give it too.
  EXPECT_EQ(roll->clothes[0], roll->higher);
  EXPECT_EQ(roll->clothes[1]->Prototype().Name(), "Cuff");
  EXPECT_EQ(roll->higher, store.LoadTemplate("Rolls/Collar"));
  ASSERT_NE(roll->table, nullptr);
  EXPECT_EQ(roll->table->Root()["levels"][0]["clothes"], 3);
  ASSERT_EQ(roll->stitches.size(), 2u);
  EXPECT_EQ(roll->stitches[0].count, 3);
  EXPECT_EQ(roll->stitches[0].spacing, 0.5f);
  EXPECT_EQ(roll->stitches[0].anchor.Get(), spool);
  EXPECT_EQ(roll->stitches[1].count, 1);
  // The second stitch is written as { "count": 1 }. Its anchor may be left out because only
  // "count" is marked Required for the record, and it stays an empty reference.
  EXPECT_TRUE(roll->stitches[1].anchor.IsNone());

  // A field left out keeps the component's own default; an explicit null clears a reference.
  const auto* spoolRoll = spool->GetComponent<ClothRoll>();
  EXPECT_EQ(spoolRoll->length, 5.0f);
  EXPECT_EQ(spoolRoll->turns, 0);
  EXPECT_TRUE(spoolRoll->next.IsNone());

  const auto* needle = root.GetComponent<Needle>();
  EXPECT_EQ(needle->Sharpness(), 0.25f);
  // The field holds any component and Core has two, a Seam and a Needle; the "component" key in
  // the reference picks the Seam.
  EXPECT_EQ(needle->target.Get(), core->GetComponent<Seam>());
  // The single key "pattern" with "3x4" fills two members through ReadSeamPattern: columns from
  // the number before the x, rows from the one after it.
  EXPECT_EQ(core->GetComponent<Seam>()->columns, 3);
  EXPECT_EQ(core->GetComponent<Seam>()->rows, 4);
  // Core's Needle is written without "sharpness", so it keeps the 1.0 of its member initializer,
  // while the root's 0.25 went through SetSharpness.
  EXPECT_EQ(core->GetComponent<Needle>()->Sharpness(), 1.0f);

  // The extension key "patch" made its component.
  const auto* patch = root.Find("Label")->GetComponent<Patch>();
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->size, glm::vec2(520, 160));

  // A prototype never lives: no hooks ran and the World holds nothing.
  EXPECT_FALSE(root.IsLive());
  // The document holds two Needles, so a prototype that ran its components' hooks would leave 2
  // here.
  EXPECT_EQ(Needle::sCreated, 0);
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AssetDocumentTest, ComponentReferenceWithoutTypeTakesTheFirstComponentOfTheFieldsKind) {
  // Object A names its sibling as "B", not by a path that starts at A: references count from the
  // root of the document wherever they are written. B lists its Seam before its ClothRoll, so
  // taking the first component without regard to the field's type would give ClothRoll.next the
  // wrong one.
  files.Write("Rolls/Pair.json", R"({ "name": "Pair",
    "components": [ { "type": "Needle", "target": { "ref": "B" } } ],
    "children": [ { "name": "A", "components": [ { "type": "ClothRoll", "next": { "ref": "B" } } ] },
                  { "name": "B", "components": [ { "type": "Seam" }, { "type": "ClothRoll" } ] } ] })");
  const eng::TemplateRef pair = store.LoadTemplate("Rolls/Pair");
  ASSERT_NE(pair, nullptr) << (Errors().empty() ? "" : Errors().front());
  const eng::SceneObject& root = pair->Prototype();
  const eng::SceneObject* b = root.Find("B");
  // Needle.target holds any component: the first on B. ClothRoll.next holds a ClothRoll: B's second.
  EXPECT_EQ(root.GetComponent<Needle>()->target.Get(), b->GetComponent<Seam>());
  EXPECT_EQ(root.Find("A")->GetComponent<ClothRoll>()->next.Get(), b->GetComponent<ClothRoll>());
}

// One document that must be refused, with the files it needs around it. The members are
// std::string rather than literals because TooDeep puts its text together at run time. An empty
// file list stands for a "Bad.json" that does not exist.
struct BadDocument {
  std::string what;
  std::vector<std::pair<std::string, std::string>> files;  // written before the load; "Bad.json" is loaded
  std::string error;                                       // the one error line
};

// 129 objects, each the only child of the one before: one level past the loader's limit.
BadDocument TooDeep() {
  std::string text;
  std::string pointer;
  // Each pass opens one more object inside the one before and leaves it open. The root adds
  // nothing to the pointer, so 129 objects give 128 times "/children/0", which is the place of the
  // innermost object, the first beyond the limit. With the arrays between them the text nests 129
  // + 128 = 257 levels, well under the 512 that the general nesting check allows, so it is the
  // limit on objects that answers.
  for (int level = 0; level < 129; ++level) {
    text += level == 0 ? "{\"name\":\"L\"" : ",\"children\":[{\"name\":\"L\"";
    if (level > 0) pointer += "/children/0";
  }
  // Closes the 128 children, each opened with "[{" and so closed with "}]". The root has no array
  // around it and gets its single brace afterwards.
  for (int level = 1; level < 129; ++level) text += "}]";
  text += "}";
  return {"nesting too deep", {{"Bad.json", text}}, "assets/Bad.json: " + pointer + ": objects nest deeper than 128 levels"};
}

const std::vector<BadDocument> kBadDocuments = {
    {"syntax error", {{"Bad.json", "{ \"name\": \"Bad\",\n  \"components\": [ }\n"}},
     "assets/Bad.json: line 2, column 19: malformed JSON: syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"},
    {"not an object", {{"Bad.json", "[1, 2]"}}, "assets/Bad.json: (root): expected an object, got an array"},
    {"number beyond a double", {{"Bad.json", R"({ "name": "Bad", "layer": 1e999 })"}},
     "assets/Bad.json: byte 31: malformed JSON: number overflow parsing '1e999'"},
    {"no name", {{"Bad.json", R"({ "name": "Bad", "children": [ { "active": true } ] })"}},
     "assets/Bad.json: /children/0: an object needs a \"name\""},
    {"name with a slash", {{"Bad.json", R"({ "name": "Bad/Roll" })"}}, "assets/Bad.json: /name: an object's name cannot contain '/'"},
    {"unknown object key", {{"Bad.json", R"({ "name": "Bad", "colour": 1 })"}}, "assets/Bad.json: /colour: unknown key 'colour' of an object"},
    {"unknown transform key", {{"Bad.json", R"({ "name": "Bad", "transform": { "position": [0, 0, 0] } })"}},
     "assets/Bad.json: /transform/position: unknown key 'position' of a transform (pos, rot, scale)"},
    {"active not a boolean", {{"Bad.json", R"({ "name": "Bad", "active": 1 })"}}, "assets/Bad.json: /active: expected a boolean, got a number"},
    {"unknown component type", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "Clothroll" } ] })"}},
     "assets/Bad.json: /components/0/type: unknown component type 'Clothroll'"},
    {"component without type", {{"Bad.json", R"({ "name": "Bad", "components": [ { "length": 3 } ] })"}},
     "assets/Bad.json: /components/0: a component needs a \"type\""},
    {"unknown field",
     {{"Bad.json", R"({ "name": "Bad", "children": [ { "name": "A" }, { "name": "B" },
        { "name": "C", "components": [ { "type": "ClothRoll", "lenght": 3 } ] } ] })"}},
     "assets/Bad.json: /children/2/components/0/lenght: unknown field 'lenght' of component type 'ClothRoll'"},
    {"string for a number",
     {{"Bad.json", R"({ "name": "Bad", "children": [ { "name": "A" }, { "name": "B" },
        { "name": "C", "components": [ { "type": "ClothRoll", "length": "30" } ] } ] })"}},
     "assets/Bad.json: /children/2/components/0/length: expected a number, got a string"},
    {"null for a number", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "length": null } ] })"}},
     "assets/Bad.json: /components/0/length: expected a number, got null"},
    {"fraction for an integer", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "turns": 2.5 } ] })"}},
     "assets/Bad.json: /components/0/turns: expected a whole number, got 2.5"},
    {"integer out of range", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "turns": 3000000000 } ] })"}},
     "assets/Bad.json: /components/0/turns: 3000000000 is out of range (-2147483648 to 2147483647)"},
    {"short vector", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "axis": [0, 1] } ] })"}},
     "assets/Bad.json: /components/0/axis: expected an array of 3 numbers, got an array of 2"},
    {"vector element", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "axis": [0, "1", 0] } ] })"}},
     "assets/Bad.json: /components/0/axis/1: expected a number, got a string"},
    {"bad hex colour", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "tint": "#12345" } ] })"}},
     "assets/Bad.json: /components/0/tint: '#12345' is not a colour: write \"#RRGGBB\" or \"#RRGGBBAA\""},
    {"colour channel out of range", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "palette": [ [1, 2, 0] ] } ] })"}},
     "assets/Bad.json: /components/0/palette/0/1: a colour channel is 0..1, got 2"},
    {"unknown enum name", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "spool": "Huge" } ] })"}},
     "assets/Bad.json: /components/0/spool: 'Huge' is not a name of ESpool (Small, Large)"},
    {"reference to nothing",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "partner": { "ref": "Spool/Cor" } } ],
        "children": [ { "name": "Spool", "children": [ { "name": "Core" } ] } ] })"}},
     "assets/Bad.json: /components/0/partner: reference 'Spool/Cor' points to no object"},
    {"reference to an object without the component",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "next": { "ref": "Spool" } } ],
        "children": [ { "name": "Spool" } ] })"}},
     "assets/Bad.json: /components/0/next: object 'Bad/Spool' has no component 'ClothRoll'"},
    {"reference naming a component it lacks",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "Needle", "target": { "ref": "/", "component": "Seam" } } ] })"}},
     "assets/Bad.json: /components/0/target: object 'Bad' has no component 'Seam'"},
    {"reference naming a component of another kind",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "next": { "ref": "/", "component": "Seam" } }, { "type": "Seam" } ] })"}},
     "assets/Bad.json: /components/0/next: component 'Seam' is not a component 'ClothRoll', which this field holds"},
    {"reference written as a path string", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "partner": "Spool" } ] })"}},
     "assets/Bad.json: /components/0/partner: expected a reference {\"ref\": \"Path/From/Root\"}, got a string"},
    {"object reference naming a component",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "partner": { "ref": "/", "component": "ClothRoll" } } ] })"}},
     "assets/Bad.json: /components/0/partner/component: this field holds an object; its reference takes no \"component\""},
    {"record without a required field",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "stitches": [ { "count": 1 }, { "spacing": 1 } ] } ] })"}},
     "assets/Bad.json: /components/0/stitches/1: missing field 'count' of record 'Stitch'"},
    {"record with an unknown field",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "stitches": [ { "count": 1, "gap": 2 } ] } ] })"}},
     "assets/Bad.json: /components/0/stitches/0/gap: unknown field 'gap' of record 'Stitch'"},
    {"custom field", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "Seam", "pattern": "3by4" } ] })"}},
     "assets/Bad.json: /components/0/pattern: expected a pattern like \"3x4\", got '3by4'"},
    {"setter refuses", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "Needle", "sharpness": -1 } ] })"}},
     "assets/Bad.json: /components/0/sharpness: the value was refused"},
    {"extension value", {{"Bad.json", R"({ "name": "Bad", "patch": { "size": [1] } })"}},
     "assets/Bad.json: /patch/size: expected an array of 2 numbers, got an array of 1"},
    {"missing template", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "higher": "Rolls/Missing" } ] })"}},
     "assets/Bad.json: /components/0/higher: cannot load template 'Rolls/Missing': assets/Rolls/Missing.json: no such asset"},
    {"broken template",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "clothes": [ "Rolls/Broken" ] } ] })"},
      {"Rolls/Broken.json", R"({ "name": "Broken", "layer": "top" })"}},
     "assets/Bad.json: /components/0/clothes/0: cannot load template 'Rolls/Broken': assets/Rolls/Broken.json: /layer: expected an integer, got a string"},
    {"template loop",
     {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "higher": "Rolls/Loop" } ] })"},
      {"Rolls/Loop.json", R"({ "name": "Loop", "components": [ { "type": "ClothRoll", "higher": "Bad" } ] })"}},
     "assets/Bad.json: /components/0/higher: cannot load template 'Rolls/Loop': assets/Rolls/Loop.json: /components/0/higher: "
     "cannot load template 'Bad': templates refer to each other in a loop: Bad -> Rolls/Loop -> Bad"},
    {"template path leaving the folder", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "higher": "../Secret" } ] })"}},
     "assets/Bad.json: /components/0/higher: cannot load template '../Secret': resources path '../Secret' is refused: '..' leaves the asset folder"},
    {"missing table", {{"Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "table": "Tables/None" } ] })"}},
     "assets/Bad.json: /components/0/table: cannot load table 'Tables/None': assets/Tables/None.json: no such asset"},
    {"missing file", {}, "assets/Bad.json: no such asset"},
    TooDeep(),
};

TEST_F(AssetsTest, BadDocumentsFailWithOneErrorLineAndLeaveNothing) {
  for (const BadDocument& bad : kBadDocuments) {
    SCOPED_TRACE(bad.what);
    // A folder and a store for each case, so no file or cached template of an earlier case can
    // satisfy a later one. The folder is again named "assets", as the expected messages require.
    TempAssets folder;
    eng::ResourcesStore badStore(world, folder.Root());
    for (const auto& [file, text] : bad.files) folder.Write(file, text);
    log.Clear();
    // The baseline is taken after the folder and store are set up and just before the load, so a
    // difference afterwards comes from the load itself.
    const uint32_t liveBefore = eng::Tracked::LiveCount();

    EXPECT_EQ(badStore.LoadTemplate("Bad"), nullptr);
    // Comparing the whole list catches a second error line as well as a wrong text, for instance a
    // referenced document that logged its own failure in addition to the one that names it.
    EXPECT_EQ(Errors(), std::vector<std::string>{bad.error});
    // Whatever was built before the fault is gone, nothing went live and nothing stays cached.
    EXPECT_EQ(eng::Tracked::LiveCount(), liveBefore);
    // Counts the broken document and the ones it pulled in: in the loop entry neither Bad nor
    // Rolls/Loop may stay in the cache.
    EXPECT_EQ(badStore.LoadedCount(), 0);
    EXPECT_TRUE(world.Roots().empty());
  }
}

// The parser refuses a key written twice, so every kind of document does, at any depth; without the
// check the last value would win without a word (a manager's second "DontDestroy": false).
TEST_F(AssetsTest, DuplicateKeysAreRefusedInEveryKindOfDocument) {
  // Decides which file name the text is written under and which entry point loads it, so that the
  // check is shown to hold on four separate ways into the parser.
  enum class EKind { Template, Scene, Table, Project };
  struct Duplicate {
    const char* what;
    EKind kind;
    const char* text;  // of Bad.json, Scenes/Bad.json, Tables/Bad.json or Project.json
    const char* error;
  };
  // The pointer names the repeated key, not the object around it. Inside a pointer "~" is written
  // "~0" and "/" is written "~1", so the key "a/b~" appears as "a~1b~0". That key is also unknown
  // to an object, yet the repetition is what gets reported, since parsing comes before the keys
  // are interpreted. The table row puts "time" between the two "clothes", so a check of
  // neighbouring keys would not be enough.
  const Duplicate cases[] = {
      {"object key", EKind::Template, R"({ "name": "Bad", "active": true, "active": false })",
       "assets/Bad.json: /active: the key 'active' is written twice in one object; write each key once"},
      {"field of a record in a list", EKind::Template,
       R"({ "name": "Bad", "components": [ { "type": "ClothRoll" }, { "type": "ClothRoll", "stitches": [ { "count": 1 }, { "count": 2, "count": 3 } ] } ] })",
       "assets/Bad.json: /components/1/stitches/1/count: the key 'count' is written twice in one object; write each key once"},
      {"key holding a slash", EKind::Template, R"({ "name": "Bad", "a/b~": 1, "a/b~": 2 })",
       "assets/Bad.json: /a~1b~0: the key 'a/b~' is written twice in one object; write each key once"},
      {"the same object written twice", EKind::Template, R"({ "name": "Bad", "transform": { "pos": [0, 0, 0] }, "transform": { "pos": [1, 0, 0] } })",
       "assets/Bad.json: /transform: the key 'transform' is written twice in one object; write each key once"},
      {"a manager's flag in a scene", EKind::Scene,
       R"({ "roots": [ { "name": "GameManager", "components": [ { "type": "ClothRoll", "folded": true, "folded": false } ] } ] })",
       "assets/Scenes/Bad.json: /roots/0/components/0/folded: the key 'folded' is written twice in one object; write each key once"},
      {"table row", EKind::Table, R"({ "levels": [ { "clothes": 1 }, { "clothes": 2, "time": 1, "clothes": 3 } ] })",
       "assets/Tables/Bad.json: /levels/1/clothes: the key 'clothes' is written twice in one object; write each key once"},
      {"build list", EKind::Project, R"({ "scenes": ["Boot"], "scenes": ["Boot", "1"] })",
       "assets/Project.json: /scenes: the key 'scenes' is written twice in one object; write each key once"},
  };
  for (const Duplicate& duplicate : cases) {
    SCOPED_TRACE(duplicate.what);
    TempAssets folder;
    // Gives the build list of the Project case a scene file to name. Its second list also names
    // "1", which has no file, and the expected error is still the repeated key alone.
    folder.Write("Scenes/Boot.json", R"({ "roots": [] })");
    eng::ResourcesStore badStore(world, folder.Root());
    // Works on badStore by reference, so it is declared after the store and destroyed before it.
    eng::AssetSceneSource scenes(badStore);
    log.Clear();
    const uint32_t liveBefore = eng::Tracked::LiveCount();
    // The path written in each branch must match the file named in the expected error. Failure
    // looks different by kind: a null reference for a template or table, an optional without a
    // value for a scene, and false for the project.
    switch (duplicate.kind) {
      case EKind::Template:
        folder.Write("Bad.json", duplicate.text);
        EXPECT_EQ(badStore.LoadTemplate("Bad"), nullptr);
        break;
      case EKind::Scene:
        folder.Write("Scenes/Bad.json", duplicate.text);
        EXPECT_FALSE(badStore.BuildSceneDocument(world, "Scenes/Bad").has_value());
        break;
      case EKind::Table:
        folder.Write("Tables/Bad.json", duplicate.text);
        EXPECT_EQ(badStore.LoadTable("Tables/Bad"), nullptr);
        break;
      case EKind::Project:
        folder.Write("Project.json", duplicate.text);
        EXPECT_FALSE(scenes.LoadProject());
        break;
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{duplicate.error});
    EXPECT_EQ(eng::Tracked::LiveCount(), liveBefore);
    EXPECT_EQ(badStore.LoadedCount(), 0);
  }
}

// Layers index 32-bit masks; a document naming any other could never be hit by a ray or filtered.
TEST_F(AssetsTest, LayersOutside0To31AreRefused) {
  // The layer is kept as JSON text, not as a number, so that a case can also write 9.0 or a quoted
  // string.
  struct LayerCase {
    const char* written;
    int layer;          // when it loads
    const char* error;  // nullptr: loads
  };
  // The ends 0 and 31 load, and their neighbours -1 and 32 are refused. 4294967305 is 2^32 + 9:
  // cut down to 32 bits before the range check it would pass as layer 9, so the check has to see
  // the full value. The quoted "9" shows that strings are not converted.
  const LayerCase cases[] = {
      {"0", 0, nullptr},
      {"31", 31, nullptr},
      {"9.0", 9, nullptr},
      {"32", 0, "assets/Bad.json: /children/0/layer: 32 is out of range (0 to 31)"},
      {"-1", 0, "assets/Bad.json: /children/0/layer: -1 is out of range (0 to 31)"},
      {"4294967305", 0, "assets/Bad.json: /children/0/layer: 4294967305 is out of range (0 to 31)"},
      {"\"9\"", 0, "assets/Bad.json: /children/0/layer: expected an integer, got a string"},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.written);
    TempAssets folder;
    // The text goes in as it is, without quotes of its own. The layer sits on a child, which is
    // why the errors point to /children/0/layer.
    folder.Write("Bad.json", std::string(R"({ "name": "Bad", "children": [ { "name": "Paper", "layer": )") + c.written + " } ] }");
    eng::ResourcesStore layerStore(world, folder.Root());
    log.Clear();
    const eng::TemplateRef loaded = layerStore.LoadTemplate("Bad");
    if (c.error == nullptr) {
      ASSERT_NE(loaded, nullptr) << Errors().front();
      EXPECT_EQ(loaded->Prototype().Find("Paper")->Layer(), c.layer);
      EXPECT_TRUE(Errors().empty());
    } else {
      // A layer out of range refuses the whole document; it is not clamped, and the child is not
      // skipped.
      EXPECT_EQ(loaded, nullptr);
      EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
      EXPECT_EQ(layerStore.LoadedCount(), 0);
    }
  }
}

TEST_F(AssetsTest, ReservedObjectKeysCannotBecomeExtensions) {
  // The callback accepts any value and creates nothing. Had it replaced the built-in reading of
  // "children", the document below would still load, but without its child.
  eng::RegisterObjectExtension("children", [](eng::SceneObject&, const eng::Json&, eng::FieldReader&) { return true; });
  EXPECT_EQ(Errors(), std::vector<std::string>{"object key 'children' belongs to every object and cannot be an extension"});
  files.Write("Kids.json", R"({ "name": "Kids", "children": [ { "name": "A" } ] })");
  const eng::TemplateRef kids = store.LoadTemplate("Kids");
  ASSERT_NE(kids, nullptr);
  // One child shows that the refused registration left the built-in meaning of the key in place.
  EXPECT_EQ(kids->Prototype().ChildCount(), 1);
}

}  // namespace
}  // namespace enginetest
