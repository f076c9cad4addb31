// The resources store: cached templates cloned into the World with their references re-pointed,
// copies of live objects, unloading by handle count, asset kinds, refused paths, typed table reads,
// and scenes built from the project's build list.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// Compares component by component with a fixed tolerance, so a failure names the axis that is off.
// Positions that went through a quaternion carry float rounding and would not pass an exact
// comparison.
void ExpectNear(const glm::vec3& rA, const glm::vec3& rB) {
  EXPECT_NEAR(rA.x, rB.x, 1e-4f);
  EXPECT_NEAR(rA.y, rB.y, 1e-4f);
  EXPECT_NEAR(rA.z, rB.z, 1e-4f);
}

// A rack: its roll points at a child, at another component and at its own root; a needle points at a
// grandchild's seam; the roll also holds another template (an external reference).
constexpr const char* kRack = R"({ "name": "Rack", "transform": { "pos": [0, 1, 0] },
  "components": [
    { "type": "ClothRoll", "partner": { "ref": "Hook" }, "next": { "ref": "Shelf", "component": "ClothRoll" },
      "pins": [ { "ref": "/" }, { "ref": "Shelf/Bolt" } ], "higher": "Rolls/Collar",
      "stitches": [ { "count": 2, "anchor": { "ref": "Shelf/Bolt" } } ] },
    { "type": "Needle", "sharpness": 0.5, "target": { "ref": "Shelf/Bolt", "component": "Seam" } } ],
  "children": [
    { "name": "Hook", "transform": { "pos": [2, 0, 0] } },
    { "name": "Shelf", "components": [ { "type": "ClothRoll", "length": 7 } ],
      "children": [ { "name": "Bolt", "components": [ { "type": "Seam", "pattern": "2x5" }, { "type": "Needle" } ] } ] } ] })";

// The constructor writes both documents before each test body, because gtest builds a new fixture
// object for every test. The rack names the collar in its roll, so loading the rack needs both
// files.
class StoreTest : public AssetsTest {
 protected:
  StoreTest() {
    files.Write("Rolls/Rack.json", kRack);
    files.Write("Rolls/Collar.json", R"({ "name": "Collar", "components": [ { "type": "ClothRoll", "length": 12 } ] })");
  }

  // Every reference of a rack instance points into that instance.
  static void ExpectRackPointsIntoItself(eng::SceneObject& rRack) {
    // Looks every object up through the rack that was passed in and compares addresses. A
    // reference still leading to the prototype or to another copy has the right name but the wrong
    // address, and fails here. The rack must have the full shape of kRack: the shelf, the bolt and
    // their components are used without a null check.
    const auto& roll = *rRack.GetComponent<ClothRoll>();
    eng::SceneObject* shelf = rRack.Find("Shelf");
    eng::SceneObject* bolt = rRack.Find("Shelf/Bolt");
    EXPECT_EQ(roll.partner.Get(), rRack.Find("Hook"));
    EXPECT_EQ(roll.next.Get(), shelf->GetComponent<ClothRoll>());
    // ASSERT guards the indexing below. In a helper it leaves only the helper, so the calling test
    // carries on after a wrong size.
    ASSERT_EQ(roll.pins.size(), 2u);
    EXPECT_EQ(roll.pins[0].Get(), &rRack);
    EXPECT_EQ(roll.pins[1].Get(), bolt);
    ASSERT_EQ(roll.stitches.size(), 1u);
    EXPECT_EQ(roll.stitches[0].anchor.Get(), bolt);
    EXPECT_EQ(roll.stitches[0].count, 2);
    EXPECT_EQ(rRack.GetComponent<Needle>()->target.Get(), bolt->GetComponent<Seam>());
  }
};

TEST_F(StoreTest, TemplateInstancesAreLiveCopiesWithTheirOwnReferences) {
  // The counter is static and shared by all tests in the process, so it is set to zero before
  // anything is counted.
  Needle::sCreated = 0;
  const eng::TemplateRef rack = store.LoadTemplate("Rolls/Rack");
  // The streamed text is evaluated only when the check fails. Errors() can be empty even then, and
  // front() of an empty vector is undefined, hence the test first.
  ASSERT_NE(rack, nullptr) << (Errors().empty() ? "" : Errors().front());
  EXPECT_EQ(store.LoadTemplate("Rolls/Rack"), rack);  // the cache gives the same prototype
  // Building the prototype, which contains two needles, must not count as creating any: the count
  // rises only once copies are attached to the World.
  EXPECT_EQ(Needle::sCreated, 0);

  eng::SceneObject& shop = world.CreateObject("Shop");
  eng::SceneObject* first = store.Instantiate(rack, &shop);
  eng::SceneObject* second = store.Instantiate(rack, &shop);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(shop.ChildCount(), 2);
  EXPECT_TRUE(first->IsLive());
  EXPECT_TRUE(first->Find("Shelf/Bolt")->ActiveInHierarchy());
  EXPECT_EQ(Needle::sCreated, 4);  // two needles per rack, hooks run on attach

  ExpectRackPointsIntoItself(*first);
  ExpectRackPointsIntoItself(*second);
  // The external reference is the same template for the prototype and both copies.
  const auto& prototypeRoll = *rack->Prototype().GetComponent<ClothRoll>();
  // Handles compare by address, so equality means one shared collar and not two collars with equal
  // contents.
  EXPECT_EQ(first->GetComponent<ClothRoll>()->higher, prototypeRoll.higher);
  EXPECT_EQ(second->GetComponent<ClothRoll>()->higher, store.LoadTemplate("Rolls/Collar"));
  // Copied values, plain fields, accessor fields and custom fields alike.
  EXPECT_EQ(first->Find("Shelf")->GetComponent<ClothRoll>()->length, 7.0f);
  EXPECT_EQ(first->GetComponent<Needle>()->Sharpness(), 0.5f);
  // The pattern "2x5" was parsed when the prototype was built; its second number ends up in rows,
  // and the copy must carry the parsed result.
  EXPECT_EQ(first->Find("Shelf/Bolt")->GetComponent<Seam>()->rows, 5);
  // The hook's local (2, 0, 0) is added to the rack's local (0, 1, 0), and the shop was never
  // moved from the origin, which gives (2, 1, 0).
  ExpectNear(first->Find("Hook")->GetTransform().Position(), {2, 1, 0});

  // The copies are independent of each other and of the prototype.
  first->GetComponent<ClothRoll>()->length = 99.0f;
  first->Find("Hook")->SetName("Moved");
  // kRack gives the roll on the root no length, so 0 is the untouched value. The 7 belongs to the
  // roll on the shelf.
  EXPECT_EQ(second->GetComponent<ClothRoll>()->length, 0.0f);
  // prototypeRoll is a reference into the prototype, so this reads its value after the change to
  // the first copy and not one saved earlier.
  EXPECT_EQ(prototypeRoll.length, 0.0f);
  EXPECT_NE(rack->Prototype().Find("Hook"), nullptr);
  EXPECT_FALSE(rack->Prototype().IsLive());

  // Once the first copy is gone, a reference of the second that had led into it could no longer
  // match, so the same check is repeated after a frame.
  world.Destroy(*first);
  Frame();
  ExpectRackPointsIntoItself(*second);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(StoreTest, InstantiateAtAPlacePutsTheCopyAtThatWorldPositionAndRotation) {
  const eng::TemplateRef rack = store.LoadTemplate("Rolls/Rack");
  // The given position replaces the prototype's own (0, 1, 0) and is not added to it; otherwise y
  // would be 1 in the check below.
  eng::SceneObject* placed = store.Instantiate(rack, glm::vec3(10, 0, 5), eng::EulerToQuat({0, 90, 0}));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Parent(), nullptr);
  // The only root is the copy. The prototype that the store keeps must not show up among the
  // World's objects.
  EXPECT_EQ(world.Roots().size(), 1u);
  ExpectNear(placed->GetTransform().Position(), {10, 0, 5});
  // The hook sits 2 along the rack's right, which now faces the world's back (-z).
  ExpectNear(placed->Find("Hook")->GetTransform().Position(), {10, 0, 3});
  // Under a parent the prototype's local transform is kept.
  eng::SceneObject* child = store.Instantiate(rack, placed);
  // In world space this child sits at (10, 1, 5), one above its parent. Only the local value shows
  // that the prototype's transform was taken over unchanged.
  ExpectNear(child->GetTransform().LocalPosition(), {0, 1, 0});
  EXPECT_EQ(store.Instantiate(eng::TemplateRef(), nullptr), nullptr);
  // Comparing the whole list also proves that the two successful calls above logged no error.
  EXPECT_EQ(Errors(), std::vector<std::string>{"cannot instantiate an empty template handle"});
}

TEST_F(StoreTest, CopyOfALiveObjectRepointsInsideItAndKeepsWhatLiesOutside) {
  eng::SceneObject& outside = world.CreateObject("Outside");
  auto& outsideRoll = outside.AddComponent<ClothRoll>();
  eng::SceneObject& rack = world.CreateObject("Rack");
  eng::SceneObject& hook = world.CreateObject("Hook", &rack);
  // Active flag and layer belong to the object and not to a component, so they check a different
  // part of the copy than the references do.
  hook.SetActive(false);
  hook.SetLayer(5);
  auto& roll = rack.AddComponent<ClothRoll>();
  roll.partner = &hook;
  roll.next = &roll;  // itself
  // One pin leads outside the copied tree and one to its root. The list must keep its order while
  // only the second entry is re-pointed, to the copy's own root.
  roll.pins = {&outside, &rack};
  roll.stitches = {Stitch{1, 0.5f, &outside}};
  rack.AddComponent<Needle>().target = &outsideRoll;

  // This overload takes an object of the World instead of a template handle. References to objects
  // inside the rack are mapped to their counterparts in the copy, and the others keep their
  // target.
  eng::SceneObject* copy = store.Instantiate(rack, nullptr);
  ASSERT_NE(copy, nullptr);
  const auto& copied = *copy->GetComponent<ClothRoll>();
  EXPECT_NE(&copied, &roll);
  EXPECT_EQ(copied.partner.Get(), copy->Find("Hook"));
  EXPECT_EQ(copied.next.Get(), &copied);
  EXPECT_EQ(copied.pins[0].Get(), &outside);
  EXPECT_EQ(copied.pins[1].Get(), copy);
  EXPECT_EQ(copied.stitches[0].anchor.Get(), &outside);
  EXPECT_EQ(copy->GetComponent<Needle>()->target.Get(), &outsideRoll);
  EXPECT_FALSE(copy->Find("Hook")->ActiveSelf());
  EXPECT_EQ(copy->Find("Hook")->Layer(), 5);

  // A component type the registry does not know cannot be copied: nothing is attached.
  world.CreateObject("Odd", &hook).AddComponent<Unlisted>();
  // Both baselines are taken after the odd object was added, so any difference later can only come
  // from remains of the failed copy. The type sits two levels below the rack, so the whole tree
  // has to be looked at before the copy may appear in the World.
  const size_t rootsBefore = world.Roots().size();
  const uint32_t liveBefore = eng::Tracked::LiveCount();
  EXPECT_EQ(store.Instantiate(rack, nullptr), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  // rfind with start position 0 can match only at the beginning, which makes this a test for a
  // prefix. The text after the opening bracket is left unchecked.
  EXPECT_EQ(Errors()[0].rfind("cannot copy 'Rack': 'Rack/Hook/Odd' has a component of a type that is not registered (", 0), 0u)
      << Errors()[0];
  EXPECT_EQ(world.Roots().size(), rootsBefore);
  EXPECT_EQ(eng::Tracked::LiveCount(), liveBefore);
}

TEST_F(StoreTest, UnloadUnusedDropsWhatNoHandleHolds) {
  files.Write("Tables/Levels.json", R"({ "levels": [] })");
  eng::TemplateRef rack = store.LoadTemplate("Rolls/Rack");
  ASSERT_NE(rack, nullptr);
  eng::SceneObject* instance = store.Instantiate(rack, nullptr);
  EXPECT_NE(store.LoadTable("Tables/Levels"), nullptr);  // loaded, then let go at once
  // Three assets from two load calls: the rack, the table, and the collar that came in through the
  // rack's roll.
  EXPECT_EQ(store.LoadedCount(), 3);

  // The rack is held here and holds the collar through its roll; only the table goes.
  EXPECT_EQ(store.UnloadUnused(), 1);
  EXPECT_TRUE(store.IsTemplateLoaded("Rolls/Rack"));
  EXPECT_TRUE(store.IsTemplateLoaded("Rolls/Collar"));

  // An instance holds what its components hold (the collar), not the template it came from.
  std::weak_ptr<const eng::Template> oldRack = rack;
  rack.reset();
  // The one asset dropped is the rack. Its prototype's hold on the collar goes with it, but the
  // instance's roll has its own handle, so the collar stays.
  EXPECT_EQ(store.UnloadUnused(), 1);
  EXPECT_TRUE(oldRack.expired());
  EXPECT_TRUE(store.IsTemplateLoaded("Rolls/Collar"));
  // The instance must be complete in itself: with the prototype destroyed, none of its references
  // may have relied on it.
  ExpectRackPointsIntoItself(*instance);

  world.Destroy(*instance);
  Frame();
  // Destroying the instance released the last handle on the collar outside the cache, so now it
  // can go too.
  EXPECT_EQ(store.UnloadUnused(), 1);
  EXPECT_EQ(store.LoadedCount(), 0);
  EXPECT_EQ(store.UnloadUnused(), 0);

  // Loading again builds a fresh prototype.
  rack = store.LoadTemplate("Rolls/Rack");
  ASSERT_NE(rack, nullptr);
  // The rack and the collar. The table is not loaded again, because nothing refers to it.
  EXPECT_EQ(store.LoadedCount(), 2);
  // A chain that only the cache holds goes in one call: the rack first, then the collar it held.
  rack.reset();
  EXPECT_EQ(store.UnloadUnused(), 2);
}

// An asset kind of plain text notes (.txt) stands in for sprites.
struct Note {
  std::string text;
};

// Holds asset handles both as a single field and as a list, so that loading covers each form. An
// empty handle is a valid value in either.
class Tag final : public eng::Component {
 public:
  std::shared_ptr<const Note> note;
  std::vector<std::shared_ptr<const Note>> more;
};

TEST_F(AssetsTest, AssetKindsLoadThroughTheirLoaderAndShareTheCache) {
  // The kind table is process-wide and outlives this test, so the loader captures nothing.
  static int loads = 0;
  // A static is initialised once per process, so a repeated run of this test would otherwise start
  // from the old count.
  loads = 0;
  // The loader returns the asset, or null with the reason in rError. The store puts the file name
  // in front of that reason, and the document and place that asked for the asset before that, as
  // the first expected line below shows.
  eng::RegisterAssetKind<Note>("note", ".txt", [](const eng::AssetSource& rSource, std::string& rError) -> std::shared_ptr<const Note> {
    ++loads;
    std::ifstream stream(rSource.file);
    // The extra brackets around the first iterator keep the compiler from reading the line as a
    // function declaration. A file that cannot be opened also gives an empty text and so ends in
    // the same error.
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (text.empty()) {
      rError = "a note cannot be empty";
      return nullptr;
    }
    return std::make_shared<const Note>(Note{text});
  });
  // Has to come before the first document that names Tag is loaded, since the type and its fields
  // are looked up by these names.
  eng::RegisterComponent<Tag>("Tag").Field("note", &Tag::note).Field("more", &Tag::more);
  files.Write("Notes/Hello.txt", "hello");
  files.Write("Notes/Empty.txt", "");
  files.Write("Tagged.json", R"({ "name": "Tagged", "components": [ { "type": "Tag", "note": "Notes/Hello", "more": [ "Notes/Hello", null ] } ] })");
  files.Write("BadTag.json", R"({ "name": "BadTag", "components": [ { "type": "Tag", "note": "Notes/Empty" } ] })");

  const eng::TemplateRef tagged = store.LoadTemplate("Tagged");
  ASSERT_NE(tagged, nullptr) << (Errors().empty() ? "" : Errors().front());
  const auto& tag = *tagged->Prototype().GetComponent<Tag>();
  ASSERT_NE(tag.note, nullptr);
  EXPECT_EQ(tag.note->text, "hello");
  EXPECT_EQ(tag.more[0], tag.note);
  // A null in the list keeps its place as an empty handle and is not skipped, so the indices match
  // the document.
  EXPECT_EQ(tag.more[1], nullptr);
  EXPECT_EQ(store.LoadAsset<Note>("Notes/Hello"), tag.note);
  // Three requests for the same note, two in the document and one in code, ran the loader once.
  // This is checked before BadTag.json is loaded, because its empty note runs the loader again.
  EXPECT_EQ(loads, 1);

  eng::SceneObject* copy = store.Instantiate(tagged, nullptr);
  // Copying an object shares its assets: the handle is copied, not the note behind it.
  EXPECT_EQ(copy->GetComponent<Tag>()->note, tag.note);

  // One asset that cannot be loaded fails the whole template; there is no template with the field
  // left empty. The failure is reported as one chained line, not one line per level.
  EXPECT_EQ(store.LoadTemplate("BadTag"), nullptr);
  EXPECT_EQ(store.LoadAsset<Note>("Notes/Missing"), nullptr);
  EXPECT_EQ(store.LoadAsset<Tag>("Notes/Hello"), nullptr);  // no kind registered for Tag
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "assets/BadTag.json: /components/0/note: cannot load 'Notes/Empty': assets/Notes/Empty.txt: a note cannot be empty",
                          "assets/Notes/Missing.txt: no such note",
                          "asset 'Notes/Hello': no loader is registered for its kind"}));
}

TEST_F(AssetsTest, PathsThatLeaveTheAssetFolderAreRefused) {
  files.Write("Rolls/Collar.json", R"({ "name": "Collar" })");
  // A real document lies behind the link made below, so following it would succeed if the path
  // were not refused. The temporary stream is closed at the end of the statement, so the file is
  // complete before any load.
  std::ofstream(files.Outside() / "Secret.json") << R"({ "name": "Secret" })";
  // Two links of the same kind with different targets: Out leads outside the asset folder, Alias
  // to a folder within it. Both calls throw where the file system does not permit symbolic links,
  // which fails the test at once.
  fs::create_directory_symlink(files.Outside(), files.Root() / "Out");
  fs::create_directory_symlink(files.Root() / "Rolls", files.Root() / "Alias");

  struct Refused {
    const char* path;
    const char* error;
  };
  // Each row pairs a path with its complete error line. The first seven can be refused from the
  // text alone. The last is made of ordinary folder names, so only resolving the link on disk
  // shows where it ends.
  const Refused cases[] = {
      {"../Secret", "resources path '../Secret' is refused: '..' leaves the asset folder"},
      {"Rolls/../../Secret", "resources path 'Rolls/../../Secret' is refused: '..' leaves the asset folder"},
      {"/etc/passwd", "resources path '/etc/passwd' is refused: an absolute path leaves the asset folder"},
      {"Rolls//Collar", "resources path 'Rolls//Collar' is refused: it has an empty folder name"},
      {"Rolls\\Collar", "resources path 'Rolls\\Collar' is refused: only '/' separates folders"},
      {"./Rolls/Collar", "resources path './Rolls/Collar' is refused: '.' is not a folder name"},
      {"", "resources path '' is refused: it is empty"},
      {"Out/Secret", "resources path 'Out/Secret' is refused: a link leads out of the asset folder"},
  };
  for (const Refused& refused : cases) {
    SCOPED_TRACE(refused.path);
    // Without this the lines of earlier rows would still be in the list compared below.
    log.Clear();
    EXPECT_EQ(store.LoadTemplate(refused.path), nullptr);
    EXPECT_EQ(store.LoadTable(refused.path), nullptr);
    // The same line twice, once for the template and once for the table: both kinds of load must
    // apply the same path rules.
    EXPECT_EQ(Errors(), (std::vector<std::string>{refused.error, refused.error}));
  }
  // A refused path must not leave an entry in the cache, not even an empty one.
  EXPECT_EQ(store.LoadedCount(), 0);
  // A link that stays inside the folder is fine.
  const eng::TemplateRef alias = store.LoadTemplate("Alias/Collar");
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(alias->Prototype().Name(), "Collar");
}

struct LevelRow {
  int clothes = 0;
  float time = 0.0f;
  std::string name;
};

TEST_F(AssetsTest, TablesAreCachedAndReadTypedWithErrorsNamingFileAndPointer) {
  // Has to be registered before ReadTable is asked for a LevelRow. Required() takes no argument
  // and refers to the field named just before it, clothes.
  eng::RegisterRecord<LevelRow>("LevelRow")
      .Field("clothes", &LevelRow::clothes)
      .Required()
      .Field("time", &LevelRow::time)
      .Field("name", &LevelRow::name);
  // A second store over the test data folder of the source tree, next to the fixture's own store.
  // Its errors arrive in the same log, so Errors() covers it as well.
  eng::ResourcesStore data(world, fs::path(TAILOR_TEST_DATA_DIR) / "assets");

  const eng::TableRef levels = data.LoadTable("Tables/Levels");
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(data.LoadTable("Tables/Levels"), levels);
  // The name starts at the asset folder and not at the root of the disk, so messages read the same
  // on every machine.
  EXPECT_EQ(levels->File(), "assets/Tables/Levels.json");
  EXPECT_EQ(levels->Root()["levels"].size(), 2u);

  const auto rows = data.ReadTable<std::vector<LevelRow>>("Tables/Levels", "/levels");
  // Stops here when the read failed, because the lines below dereference the optional.
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[1].clothes, 5);
  EXPECT_EQ((*rows)[1].time, 75.5f);
  EXPECT_EQ((*rows)[1].name, "Cuff");
  // An empty optional is unequal to every number, so this one check covers both a failed read and
  // a wrong value.
  EXPECT_EQ(data.ReadTable<int>("Tables/Levels", "/levels/0/clothes"), 3);
  EXPECT_TRUE(Errors().empty());

  // The six reads fail in the order of the messages below. In the first, only the second row is
  // bad, yet no rows are returned at all: a list is read whole or not.
  EXPECT_FALSE(data.ReadTable<std::vector<LevelRow>>("Tables/Levels", "/broken").has_value());
  // The list has two rows, indices 0 and 1, so index 2 is the first one past the end.
  EXPECT_FALSE(data.ReadTable<LevelRow>("Tables/Levels", "/levels/2").has_value());
  EXPECT_FALSE(data.ReadTable<LevelRow>("Tables/Levels", "levels").has_value());
  EXPECT_FALSE(data.ReadTable<std::string>("Tables/Levels", "/levels/0/clothes").has_value());
  EXPECT_FALSE(data.ReadTable<Stitch>("Tables/Levels", "/stitch").has_value());
  EXPECT_FALSE(data.ReadTable<LevelRow>("Tables/Missing").has_value());
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "assets/Tables/Levels.json: /broken/1/time: expected a number, got a string",
                          "assets/Tables/Levels.json: /levels/2: the table has no value here",
                          "assets/Tables/Levels.json: levels: is not a JSON pointer (it starts with '/'; '~' is written '~0')",
                          "assets/Tables/Levels.json: /levels/0/clothes: expected a string, got a number",
                          "assets/Tables/Levels.json: /stitch/anchor: reference '/': references to objects are not allowed here",
                          "assets/Tables/Missing.json: no such asset"}));
}

// Scenes from tests/data/assets: Boot (a manager and a canvas), Shop (references across roots and to
// a template) and Broken (fails after its first root was built).
class SceneDocumentTest : public AssetsTest {
 protected:
  SceneDocumentTest() { world.SetSceneSource(&scenes); }

  eng::ResourcesStore data{world, fs::path(TAILOR_TEST_DATA_DIR) / "assets"};
  eng::AssetSceneSource scenes{data};
};

TEST_F(SceneDocumentTest, SceneLoadsBuildTheDocumentAndKeepPersistentObjects) {
  // Reads the build list. Scenes are then loaded by their index or name in it, so this comes
  // before any LoadScene.
  ASSERT_TRUE(scenes.LoadProject());
  ASSERT_EQ(scenes.SceneCount(), 3);
  EXPECT_EQ(scenes.SceneName(0), "Boot");
  Needle::sCreated = 0;

  ASSERT_TRUE(world.LoadScene(0));
  Frame();
  EXPECT_EQ(world.ActiveSceneName(), "Boot");
  // A checked reference and not a raw pointer: the next scene destroys this object, and the
  // reference must then test as empty. A raw pointer is enough for the panel, which survives.
  eng::Ref<eng::SceneObject> manager = world.FindObject("GameManager");
  ASSERT_TRUE(manager);
  EXPECT_EQ(Needle::sCreated, 1);
  eng::SceneObject* panel = world.FindObject("Canvas/BeginPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetComponent<Patch>()->size, glm::vec2(1080, 1920));
  world.MarkPersistent(*panel);

  ASSERT_TRUE(world.LoadScene("Shop"));
  Frame();
  EXPECT_EQ(world.ActiveSceneName(), "Shop");
  EXPECT_FALSE(manager);
  // The same address as before the load, so the panel was kept and not built again. Its path still
  // begins with Canvas, so its root was kept along with it.
  EXPECT_EQ(world.FindObject("Canvas/BeginPanel"), panel);
  const auto* shop = world.FindObject("ShopManager")->GetComponent<ClothRoll>();
  EXPECT_EQ(shop->partner.Get(), world.FindObject("Door/Knob"));
  EXPECT_EQ(shop->next.Get(), world.FindObject("Counter")->GetComponent<ClothRoll>());
  // The scene's template reference went through the same store, so asking that store again returns
  // the identical handle.
  EXPECT_EQ(shop->higher, data.LoadTemplate("Rolls/Collar"));
  EXPECT_EQ(world.FindObject("Door")->GetTransform().Position(), glm::vec3(0, 0, 4));
  EXPECT_EQ(Needle::sCreated, 2);
  EXPECT_TRUE(Errors().empty());

  // A scene that fails halfway changes nothing: the current scene stays whole and nothing leaks.
  const size_t rootsBefore = world.Roots().size();
  const uint32_t liveBefore = eng::Tracked::LiveCount();
  // True means only that the name is in the build list and the load was accepted. The document is
  // built during the next frame, and the failure appears there.
  ASSERT_TRUE(world.LoadScene("Broken"));
  Frame();
  EXPECT_EQ(world.ActiveSceneName(), "Shop");
  EXPECT_EQ(world.Roots().size(), rootsBefore);
  EXPECT_EQ(eng::Tracked::LiveCount(), liveBefore);
  EXPECT_EQ(world.FindObject("Half"), nullptr);
  EXPECT_EQ(Needle::sCreated, 2);
  // One error line says why; the World adds what follows at the information level.
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "assets/Scenes/Broken.json: /roots/1/components/0/partner: reference '/': a scene has no single root; "
                          "start the path with a root's name"}));
  EXPECT_TRUE(log.Contains("scene 'Broken' failed to load; the current scene stays", eng::ELogLevel::Info));
}

TEST_F(AssetsTest, ProjectFilesAreChecked) {
  struct Project {
    const char* what;
    const char* text;
    const char* error;  // nullptr: loads
  };
  // Every faulty row breaks one rule, and its message points at the entry at fault, for example
  // /scenes/2 for the second "Boot". A syntax error has no such pointer and gives line and column:
  // column 23 is the closing quote of "1", the end of the unexpected string.
  const Project cases[] = {
      {"good", R"({ "scenes": ["Boot", "1"] })", nullptr},
      {"syntax", R"({ "scenes": ["Boot" "1"] })",
       "assets/Project.json: line 1, column 23: malformed JSON: syntax error while parsing array - unexpected string literal; expected ']'"},
      {"no list", R"({ "levels": [] })", "assets/Project.json: /levels: unknown key 'levels' of the project (scenes, font)"},
      {"empty list", R"({ "scenes": [] })",
       "assets/Project.json: /scenes: expected an array of scene names with at least the start-up scene, got an empty array"},
      {"not a name", R"({ "scenes": ["Boot", 1] })", "assets/Project.json: /scenes/1: expected a string, got a number"},
      {"twice", R"({ "scenes": ["Boot", "1", "Boot"] })", "assets/Project.json: /scenes/2: scene 'Boot' is listed twice"},
      {"no document", R"({ "scenes": ["Boot", "2"] })", "assets/Project.json: /scenes/1: scene '2' has no document Scenes/2.json"},
      {"leaves the folder", R"({ "scenes": ["Boot", ".."] })",
       "assets/Project.json: /scenes/1: resources path 'Scenes/..' is refused: '..' leaves the asset folder"},
  };
  // Both documents exist so that a row fails for the reason it names and not for a missing scene.
  // Only "2" is left without one.
  files.Write("Scenes/Boot.json", R"({ "roots": [] })");
  files.Write("Scenes/1.json", R"({ "roots": [] })");
  eng::AssetSceneSource scenes(store);
  for (const Project& project : cases) {
    SCOPED_TRACE(project.what);
    log.Clear();
    files.Write("Project.json", project.text);
    // Gives every row a known list to start from, since one source serves them all and the good
    // row would otherwise leave its scenes behind.
    scenes.SetScenes({"Old"});
    if (project.error == nullptr) {
      EXPECT_TRUE(scenes.LoadProject());
      // The new list replaces the old one; had it been appended, "Old" would make the count 3.
      EXPECT_EQ(scenes.SceneCount(), 2);
      EXPECT_TRUE(Errors().empty());
    } else {
      EXPECT_FALSE(scenes.LoadProject());
      EXPECT_EQ(Errors(), std::vector<std::string>{project.error});
      EXPECT_EQ(scenes.SceneName(0), "Old");  // the old list stays
    }
  }
}


}  // namespace
}  // namespace enginetest
