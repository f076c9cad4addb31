// Templates placed inside documents: overrides of the instance's root, of objects and component fields
// by child path, added children; references from the outer document into the instance, relative
// references in overrides, internal references re-pointed through two levels of nesting; scenes built
// of instances; each document parsed once while it stays loaded; and every bad placement failing with
// one error line where the bad entry is written, leaving nothing loaded or live.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assets_fixture.h"
#include "engine/ui/ui.h"
#include "png_bytes.h"

namespace enginetest {
namespace {

void ExpectNear(const glm::vec3& rA, const glm::vec3& rB) {
  EXPECT_NEAR(rA.x, rB.x, 1e-4f);
  EXPECT_NEAR(rA.y, rB.y, 1e-4f);
  EXPECT_NEAR(rA.z, rB.z, 1e-4f);
}

// The inner part: its roll points at its core, the core's needle back at the roll.
constexpr const char* kSpool = R"({ "name": "Spool",
  "components": [ { "type": "ClothRoll", "length": 5, "partner": { "ref": "Core" } } ],
  "children": [ { "name": "Core", "layer": 2,
                  "components": [ { "type": "Seam", "pattern": "1x1" }, { "type": "Needle", "target": { "ref": "/", "component": "ClothRoll" } } ] } ] })";

// A roll that places a spool and points into it.
constexpr const char* kRoll = R"({ "name": "Roll", "transform": { "pos": [0, 1, 0], "scale": [2, 2, 2] },
  "components": [ { "type": "ClothRoll", "length": 30, "label": "plain",
                    "next": { "ref": "Inner", "component": "ClothRoll" }, "pins": [ { "ref": "Inner/Core" } ] } ],
  "children": [ { "template": "Parts/Spool", "name": "Inner", "transform": { "pos": [1, 0, 0] } },
                { "name": "Mesh", "components": [ { "type": "Needle", "sharpness": 0.5 } ] } ] })";

// A rack placing the roll twice: once with overrides of every kind, once as it is.
constexpr const char* kRack = R"({ "name": "Rack",
  "components": [ { "type": "ClothRoll", "partner": { "ref": "Sleeve/Inner/Core" }, "next": { "ref": "Sleeve", "component": "ClothRoll" } } ],
  "children": [
    { "name": "Body", "components": [ { "type": "ClothRoll", "length": 40 } ] },
    { "template": "Parts/Roll", "name": "Sleeve", "active": false, "layer": 8,
      "transform": { "pos": [0.4, 0, -0.2], "rot": [0, 90, 0] },
      "override": [
        { "path": "", "component": "ClothRoll", "length": 24, "partner": { "ref": "../Body" }, "higher": "Parts/Collar" },
        { "path": "Mesh", "component": "Needle", "sharpness": 0.75, "target": { "ref": "/Body", "component": "ClothRoll" } },
        { "path": "Inner/Core", "component": "Seam", "pattern": "3x4" },
        { "path": "Inner", "active": false, "transform": { "scale": [3, 3, 3] },
          "children": [ { "name": "Tag", "components": [ { "type": "Needle", "target": { "ref": "..", "component": "ClothRoll" } } ] } ] } ],
      "children": [ { "name": "Cuff", "components": [ { "type": "ClothRoll", "partner": { "ref": "../Mesh" } } ] } ] },
    { "template": "Parts/Roll" } ] })";

class NestedTemplateTest : public AssetsTest {
 protected:
  NestedTemplateTest() {
    files.Write("Parts/Spool.json", kSpool);
    files.Write("Parts/Roll.json", kRoll);
    files.Write("Parts/Collar.json", R"({ "name": "Collar" })");
    files.Write("Rack.json", kRack);
  }

  static ClothRoll& RollOf(const eng::SceneObject* rObject) {
    if (rObject == nullptr || rObject->GetComponent<ClothRoll>() == nullptr) throw std::runtime_error("no roll there");
    return *rObject->GetComponent<ClothRoll>();
  }

  // Every reference of a rack (a prototype or an instance) points into that same rack.
  static void ExpectRackPointsIntoItself(const eng::SceneObject& rRack) {
    eng::SceneObject* sleeve = rRack.Find("Sleeve");
    eng::SceneObject* plain = rRack.Find("Roll");
    ASSERT_NE(sleeve, nullptr);
    ASSERT_NE(plain, nullptr);
    // Outer to inner, two levels down.
    EXPECT_EQ(RollOf(&rRack).partner.Get(), rRack.Find("Sleeve/Inner/Core"));
    EXPECT_EQ(RollOf(&rRack).next.Get(), &RollOf(sleeve));
    // The overrides' references resolve in the outer document.
    EXPECT_EQ(RollOf(sleeve).partner.Get(), rRack.Find("Body"));
    EXPECT_EQ(sleeve->Find("Mesh")->GetComponent<Needle>()->target.Get(), &RollOf(rRack.Find("Body")));
    // The placed templates' own references, re-pointed into this copy at both levels.
    EXPECT_EQ(RollOf(sleeve).next.Get(), &RollOf(sleeve->Find("Inner")));
    ASSERT_EQ(RollOf(sleeve).pins.size(), 1u);
    EXPECT_EQ(RollOf(sleeve).pins[0].Get(), sleeve->Find("Inner/Core"));
    EXPECT_EQ(RollOf(sleeve->Find("Inner")).partner.Get(), sleeve->Find("Inner/Core"));
    EXPECT_EQ(sleeve->Find("Inner/Core")->GetComponent<Needle>()->target.Get(), &RollOf(sleeve->Find("Inner")));
    EXPECT_EQ(RollOf(plain).next.Get(), &RollOf(plain->Find("Inner")));
    EXPECT_EQ(plain->Find("Inner/Core")->GetComponent<Needle>()->target.Get(), &RollOf(plain->Find("Inner")));
    // Added children, at the instance's root and below it by path.
    EXPECT_EQ(RollOf(sleeve->Find("Cuff")).partner.Get(), sleeve->Find("Mesh"));
    EXPECT_EQ(sleeve->Find("Inner/Tag")->GetComponent<Needle>()->target.Get(), &RollOf(sleeve->Find("Inner")));
  }
};

TEST_F(NestedTemplateTest, InstanceTakesItsOverridesAndKeepsTheRestOfItsTemplate) {
  Needle::sCreated = 0;
  const eng::TemplateRef rack = store.LoadTemplate("Rack");
  ASSERT_NE(rack, nullptr) << (Errors().empty() ? "" : Errors().front());
  const eng::SceneObject& root = rack->Prototype();
  ASSERT_EQ(root.ChildCount(), 3);
  eng::SceneObject& sleeve = *root.Child(1);
  eng::SceneObject& plain = *root.Child(2);

  // The instance's root: name, active flag, layer and the transform keys it names; scale stays.
  EXPECT_EQ(sleeve.Name(), "Sleeve");
  EXPECT_FALSE(sleeve.ActiveSelf());
  EXPECT_EQ(sleeve.Layer(), 8);
  ExpectNear(sleeve.GetTransform().LocalPosition(), {0.4f, 0, -0.2f});
  ExpectNear(sleeve.GetTransform().LocalRotation() * glm::vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(sleeve.GetTransform().LocalScale(), {2, 2, 2});
  // Fields by child path; fields not named keep the template's values.
  EXPECT_EQ(RollOf(&sleeve).length, 24.0f);
  EXPECT_EQ(RollOf(&sleeve).label, "plain");
  EXPECT_EQ(RollOf(&sleeve).higher, store.LoadTemplate("Parts/Collar"));
  EXPECT_EQ(sleeve.Find("Mesh")->GetComponent<Needle>()->Sharpness(), 0.75f);
  EXPECT_EQ(sleeve.Find("Inner/Core")->GetComponent<Seam>()->columns, 3);
  EXPECT_EQ(sleeve.Find("Inner/Core")->GetComponent<Seam>()->rows, 4);
  EXPECT_EQ(sleeve.Find("Inner/Core")->Layer(), 2);
  // Object keys by child path: the nested spool is switched off and scaled, its own position kept.
  EXPECT_FALSE(sleeve.Find("Inner")->ActiveSelf());
  ExpectNear(sleeve.Find("Inner")->GetTransform().LocalScale(), {3, 3, 3});
  ExpectNear(sleeve.Find("Inner")->GetTransform().LocalPosition(), {1, 0, 0});
  ASSERT_NE(sleeve.Find("Cuff"), nullptr);
  EXPECT_EQ(sleeve.Child(sleeve.ChildCount() - 1)->Name(), "Cuff");  // added after the template's own

  // The untouched instance is the template as it is, under the template's root name.
  EXPECT_EQ(plain.Name(), "Roll");
  EXPECT_TRUE(plain.ActiveSelf());
  EXPECT_EQ(RollOf(&plain).length, 30.0f);
  EXPECT_EQ(RollOf(&plain).partner.Get(), nullptr);
  EXPECT_EQ(plain.Find("Mesh")->GetComponent<Needle>()->Sharpness(), 0.5f);
  EXPECT_EQ(plain.Find("Inner/Core")->GetComponent<Seam>()->columns, 1);
  EXPECT_EQ(plain.Find("Cuff"), nullptr);
  ExpectRackPointsIntoItself(root);

  // Overrides changed the copies only: the placed template is as its document says.
  const eng::TemplateRef roll = store.LoadTemplate("Parts/Roll");
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(RollOf(&roll->Prototype()).length, 30.0f);
  EXPECT_EQ(rack->Placed(), std::vector<eng::TemplateRef>{roll});
  EXPECT_EQ(roll->Placed(), std::vector<eng::TemplateRef>{store.LoadTemplate("Parts/Spool")});
  EXPECT_EQ(Needle::sCreated, 0);  // prototypes run no hooks

  // Instances of the rack point into themselves, never into the prototype or each other.
  eng::SceneObject* first = store.Instantiate(rack, nullptr);
  eng::SceneObject* second = store.Instantiate(rack, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ExpectRackPointsIntoItself(*first);
  ExpectRackPointsIntoItself(*second);
  EXPECT_FALSE(first->Find("Sleeve/Inner/Core")->ActiveInHierarchy());
  EXPECT_TRUE(first->Find("Roll/Inner/Core")->ActiveInHierarchy());
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(NestedTemplateTest, ScenesPlaceTemplatesAsRootsAndReferToThemAcrossRoots) {
  files.Write("Scenes/Level.json", R"({ "roots": [
      { "template": "Parts/Roll", "name": "Level1",
        "override": [ { "component": "ClothRoll", "partner": { "ref": "../Camera" } } ] },
      { "name": "Camera", "components": [ { "type": "Needle", "target": { "ref": "Level1/Inner/Core", "component": "Seam" } } ] } ] })");
  std::vector<std::vector<std::unique_ptr<eng::SceneObject>>> builds;
  for (int i = 0; i < 2; ++i) {
    auto roots = store.BuildSceneDocument(world, "Scenes/Level");
    ASSERT_TRUE(roots.has_value()) << Errors().front();
    ASSERT_EQ(roots->size(), 2u);
    eng::SceneObject& level = *(*roots)[0];
    eng::SceneObject& camera = *(*roots)[1];
    EXPECT_EQ(level.Name(), "Level1");
    EXPECT_EQ(RollOf(&level).partner.Get(), &camera);
    EXPECT_EQ(camera.GetComponent<Needle>()->target.Get(), level.Find("Inner/Core")->GetComponent<Seam>());
    EXPECT_EQ(RollOf(&level).next.Get(), &RollOf(level.Find("Inner")));
    builds.push_back(std::move(*roots));
  }
  EXPECT_NE(builds[0][0].get(), builds[1][0].get());
  // The scene, the roll and its spool were each read once for both builds.
  EXPECT_EQ(store.ParsedCount(), 3);
  EXPECT_TRUE(Errors().empty());
}

// A failed load that reached for a template alive as another one's part leaves it that part and no
// more: it goes with its holder, as before.
TEST_F(NestedTemplateTest, AFailedLoadLeavesThePartsOfOtherTemplatesAsTheyWere) {
  eng::TemplateRef roll = store.LoadTemplate("Parts/Roll");
  ASSERT_NE(roll, nullptr);
  EXPECT_TRUE(store.IsTemplateLoaded("Parts/Spool"));
  files.Write("Bad.json", R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "higher": "Parts/Spool", "length": "long" } ] })");
  EXPECT_EQ(store.LoadTemplate("Bad"), nullptr);
  EXPECT_EQ(Errors(), std::vector<std::string>{"assets/Bad.json: /components/0/length: expected a number, got a string"});
  EXPECT_EQ(store.LoadedCount(), 2);
  roll.reset();
  EXPECT_EQ(store.UnloadUnused(), 1);
  EXPECT_FALSE(store.IsTemplateLoaded("Parts/Spool"));
  EXPECT_EQ(store.LoadedCount(), 0);
}

// An item template placed 30 times in a shelf is read once; another document placing it reads only
// itself; once nothing holds them, all go, and the next load reads the files again.
TEST_F(AssetsTest, APlacedTemplateIsParsedOnceWhileItStaysLoaded) {
  files.Write("Parts/Item.json", R"({ "name": "Item", "components": [ { "type": "ClothRoll", "partner": { "ref": "Dot" } } ],
                                      "children": [ { "name": "Dot" } ] })");
  std::string shelf = R"({ "name": "Shelf", "children": [)";
  for (int i = 0; i < 30; ++i) {
    shelf += (i == 0 ? "" : ",");
    shelf += R"({ "template": "Parts/Item", "name": "Item)" + std::to_string(i) + R"(", "transform": { "pos": [)" + std::to_string(i) + ", 0, 0] } }";
  }
  files.Write("Shelf.json", shelf + "] }");
  files.Write("Drawer.json", R"({ "name": "Drawer", "children": [ { "template": "Parts/Item" }, { "template": "Parts/Item", "name": "Second" } ] })");

  eng::TemplateRef loaded = store.LoadTemplate("Shelf");
  ASSERT_NE(loaded, nullptr) << Errors().front();
  EXPECT_EQ(store.ParsedCount(), 2);
  ASSERT_EQ(loaded->Prototype().ChildCount(), 30);
  for (int i = 0; i < 30; ++i) {
    eng::SceneObject& item = *loaded->Prototype().Child(i);
    EXPECT_EQ(item.Name(), "Item" + std::to_string(i));
    EXPECT_EQ(item.GetTransform().LocalPosition().x, static_cast<float>(i));
    EXPECT_EQ(item.GetComponent<ClothRoll>()->partner.Get(), item.Find("Dot"));
  }
  eng::TemplateRef drawer = store.LoadTemplate("Drawer");
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(store.ParsedCount(), 3);
  EXPECT_EQ(drawer->Prototype().Child(1)->Name(), "Second");

  // The item is a part of both documents that place it: it stays while either is loaded, and goes
  // with the last of them.
  std::weak_ptr<const eng::Template> item = drawer->Placed().front();
  EXPECT_EQ(loaded->Placed().front(), item.lock());
  EXPECT_EQ(store.LoadedCount(), 3);
  drawer.reset();
  EXPECT_EQ(store.UnloadUnused(), 1);
  EXPECT_TRUE(store.IsTemplateLoaded("Parts/Item"));
  loaded.reset();
  EXPECT_EQ(store.UnloadUnused(), 1);
  EXPECT_TRUE(item.expired());
  EXPECT_FALSE(store.IsTemplateLoaded("Parts/Item"));
  EXPECT_EQ(store.LoadedCount(), 0);

  ASSERT_NE(store.LoadTemplate("Shelf"), nullptr);
  EXPECT_EQ(store.ParsedCount(), 5);
  EXPECT_EQ(store.UnloadUnused(), 1);

  // A scene's text is kept too, with the templates it places, and goes with the next unload.
  files.Write("Scenes/Shop.json", R"({ "roots": [ { "template": "Parts/Item", "name": "Counter" } ] })");
  EXPECT_TRUE(store.BuildSceneDocument(world, "Scenes/Shop").has_value());
  EXPECT_TRUE(store.BuildSceneDocument(world, "Scenes/Shop").has_value());
  EXPECT_EQ(store.ParsedCount(), 7);
  EXPECT_TRUE(store.IsTemplateLoaded("Parts/Item"));
  EXPECT_EQ(store.UnloadUnused(), 1);  // the scene's text, and with it the item it held
  EXPECT_FALSE(store.IsTemplateLoaded("Parts/Item"));
  EXPECT_EQ(store.LoadedCount(), 0);
  EXPECT_TRUE(Errors().empty());
}

// --- bad placements ---

struct BadPlacement {
  std::string what;
  std::vector<std::pair<std::string, std::string>> files;  // written before "Bad" is loaded
  std::string error;                                       // the one error line
};

// A template 100 levels deep, placed at level 30 of the document.
BadPlacement TooDeepWithItsTemplate() {
  std::string deep;
  for (int level = 0; level < 100; ++level) deep += level == 0 ? "{\"name\":\"D\"" : ",\"children\":[{\"name\":\"D\"";
  for (int level = 1; level < 100; ++level) deep += "}]";
  deep += "}";
  std::string bad;
  std::string pointer;
  for (int level = 0; level < 29; ++level) {
    bad += level == 0 ? "{\"name\":\"L\"" : ",\"children\":[{\"name\":\"L\"";
    pointer += "/children/0";
  }
  bad += ",\"children\":[{\"template\":\"Parts/Deep\"}]";
  for (int level = 1; level < 29; ++level) bad += "}]";
  bad += "}";
  return {"too deep with the placed template",
          {{"Parts/Deep.json", deep}, {"Bad.json", bad}},
          "assets/Bad.json: " + pointer + "/template: objects nest deeper than 128 levels: template 'Parts/Deep' adds 100 here, at level 30"};
}

// Bad.json places the roll of the fixture (Parts/Roll, with Parts/Spool) in each case unless it says otherwise.
std::vector<BadPlacement> BadPlacements() {
  const auto placing = [](const std::string& rEntry) {
    return R"({ "name": "Bad", "components": [ { "type": "ClothRoll", "higher": "Parts/Collar" } ], "children": [ )" + rEntry + " ] }";
  };
  const auto overriding = [&](const std::string& rOverride) {
    return placing(R"({ "template": "Parts/Roll", "override": [ )" + rOverride + " ] }");
  };
  return {
      {"places itself", {{"Bad.json", placing(R"({ "template": "Bad" })")}},
       "assets/Bad.json: /children/0/template: cannot place template 'Bad': template 'Bad' refers to itself"},
      {"a loop through two files",
       {{"Bad.json", placing(R"({ "template": "Parts/Loop" })")},
        {"Parts/Loop.json", R"({ "name": "Loop", "children": [ { "name": "A" }, { "template": "Bad", "name": "Again" } ] })"}},
       "assets/Parts/Loop.json: /children/1/template: cannot place template 'Bad': templates refer to each other in a loop: Bad -> "
       "Parts/Loop -> Bad"},
      {"missing template", {{"Bad.json", placing(R"({ "template": "Parts/Missing" })")}},
       "assets/Bad.json: /children/0/template: cannot place template 'Parts/Missing': assets/Parts/Missing.json: no such asset"},
      {"template path leaving the folder", {{"Bad.json", placing(R"({ "template": "../Secret" })")}},
       "assets/Bad.json: /children/0/template: cannot place template '../Secret': resources path '../Secret' is refused: '..' leaves "
       "the asset folder"},
      {"template not a path", {{"Bad.json", placing(R"({ "template": 3 })")}},
       "assets/Bad.json: /children/0/template: expected the resources path of a template, got a number"},
      {"broken inside the placed template",
       {{"Bad.json", placing(R"({ "template": "Parts/Broken" })")}, {"Parts/Broken.json", R"({ "name": "Broken", "layer": 40 })"}},
       "assets/Parts/Broken.json: /layer: 40 is out of range (0 to 31)"},
      {"path to no object", {{"Bad.json", overriding(R"({ "path": "Inner/Cor", "component": "Seam", "pattern": "2x2" })")}},
       "assets/Bad.json: /children/0/override/0/path: no object 'Inner/Cor' in this instance of template 'Parts/Roll'"},
      {"unknown component type", {{"Bad.json", overriding(R"({ "component": "ClothRol", "length": 3 })")}},
       "assets/Bad.json: /children/0/override/0/component: unknown component type 'ClothRol'"},
      {"component the object lacks", {{"Bad.json", overriding(R"({ "path": "Mesh", "component": "Seam", "pattern": "2x2" })")}},
       "assets/Bad.json: /children/0/override/0/component: object 'Roll/Mesh' has no component 'Seam'"},
      {"two components of the type",
       {{"Bad.json", placing(R"({ "template": "Parts/Twins", "override": [ { "component": "Needle", "sharpness": 2 } ] })")},
        {"Parts/Twins.json", R"({ "name": "Twins", "components": [ { "type": "Needle" }, { "type": "Needle" } ] })"}},
       "assets/Bad.json: /children/0/override/0/component: object 'Twins' has 2 components 'Needle'; an override cannot tell them apart"},
      {"unknown field", {{"Bad.json", overriding(R"({ "component": "ClothRoll", "lenght": 3 })")}},
       "assets/Bad.json: /children/0/override/0/lenght: unknown field 'lenght' of component type 'ClothRoll'"},
      {"field of the wrong kind", {{"Bad.json", overriding(R"({ "path": "Inner", "component": "ClothRoll", "length": "3" })")}},
       "assets/Bad.json: /children/0/override/0/length: expected a number, got a string"},
      {"reference to nothing", {{"Bad.json", overriding(R"({ "component": "ClothRoll", "partner": { "ref": "../Nope" } })")}},
       "assets/Bad.json: /children/0/override/0/partner: reference '../Nope' points to no object"},
      {"reference above the root", {{"Bad.json", overriding(R"({ "component": "ClothRoll", "partner": { "ref": "../../Rack" } })")}},
       "assets/Bad.json: /children/0/override/0/partner: reference '../../Rack' climbs above the template's root"},
      {"object override of an unknown key", {{"Bad.json", overriding(R"({ "path": "Mesh", "sharpness": 2 })")}},
       "assets/Bad.json: /children/0/override/0/sharpness: unknown key 'sharpness' of an object override (path, active, layer, "
       "transform, children or an object extension); to change a component's fields, name its \"component\""},
      {"override that changes nothing", {{"Bad.json", overriding(R"({ "path": "Mesh" })")}},
       "assets/Bad.json: /children/0/override/0: an override changes nothing: give a \"component\" and its fields, or object keys"},
      {"overrides not a list", {{"Bad.json", placing(R"({ "template": "Parts/Roll", "override": { "path": "" } })")}},
       "assets/Bad.json: /children/0/override: expected an array of overrides, got an object"},
      {"components on an instance", {{"Bad.json", placing(R"({ "template": "Parts/Roll", "components": [] })")}},
       "assets/Bad.json: /children/0/components: a template instance has its template's components; change their fields with \"override\""},
      {"override on a plain object", {{"Bad.json", placing(R"({ "name": "Plain", "override": [] })")}},
       "assets/Bad.json: /children/0/override: only a template instance takes \"override\"; name its \"template\""},
      {"instance named '..'", {{"Bad.json", placing(R"({ "template": "Parts/Roll", "name": ".." })")}},
       "assets/Bad.json: /children/0/name: an object cannot be called '.' or '..': references walk the tree with them"},
      {"bad added child", {{"Bad.json", overriding(R"({ "path": "Mesh", "children": [ { "name": "Tip", "colour": 1 } ] })")}},
       "assets/Bad.json: /children/0/override/0/children/0/colour: unknown key 'colour' of an object"},
      {"duplicate key in an instance", {{"Bad.json", placing(R"({ "template": "Parts/Roll", "name": "A", "name": "B" })")}},
       "assets/Bad.json: /children/0/name: the key 'name' is written twice in one object; write each key once"},
      {"duplicate key in an override", {{"Bad.json", overriding(R"({ "component": "ClothRoll", "length": 1, "length": 2 })")}},
       "assets/Bad.json: /children/0/override/0/length: the key 'length' is written twice in one object; write each key once"},
      {"layer above 31 on an instance", {{"Bad.json", placing(R"({ "template": "Parts/Roll", "layer": 32 })")}},
       "assets/Bad.json: /children/0/layer: 32 is out of range (0 to 31)"},
      {"negative layer by path", {{"Bad.json", overriding(R"({ "path": "Inner/Core", "layer": -1 })")}},
       "assets/Bad.json: /children/0/override/0/layer: -1 is out of range (0 to 31)"},
      {"oversized PNG after good loads",
       {{"Bad.json", placing(R"({ "template": "Parts/Roll" }, { "name": "Good", "components": [ { "type": "Image", "sprite": "Good" } ] },
                               { "name": "Huge", "components": [ { "type": "Image", "sprite": "Huge" } ] })")},
        {"Good.png", PngBytes::Text(PngBytes::Make(2, 2))},
        {"Huge.png", PngBytes::Text(PngBytes::Make(16384, 16384, true))}},
       "assets/Bad.json: /children/2/components/0/sprite: cannot load 'Huge': assets/Huge.png: the image is 16384x16384 pixels; a sprite "
       "is at most 4096 on a side"},
      TooDeepWithItsTemplate(),
  };
}

TEST_F(AssetsTest, BadPlacementsFailWhereTheyAreWrittenAndLeaveNothingLoaded) {
  eng::RegisterUiComponents();
  for (const BadPlacement& bad : BadPlacements()) {
    SCOPED_TRACE(bad.what);
    TempAssets folder;
    folder.Write("Parts/Spool.json", kSpool);
    folder.Write("Parts/Roll.json", kRoll);
    folder.Write("Parts/Collar.json", R"({ "name": "Collar" })");
    for (const auto& [file, text] : bad.files) folder.Write(file, text);
    eng::ResourcesStore badStore(world, folder.Root());
    // Held from before: the failed load must leave it loaded, with no reference of its own left on it.
    const eng::TemplateRef collar = badStore.LoadTemplate("Parts/Collar");
    ASSERT_NE(collar, nullptr);
    log.Clear();
    const uint32_t liveBefore = eng::Tracked::LiveCount();

    EXPECT_EQ(badStore.LoadTemplate("Bad"), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{bad.error});
    EXPECT_EQ(eng::Tracked::LiveCount(), liveBefore);
    EXPECT_TRUE(world.Roots().empty());
    // The templates and sprites the build loaded before its fault went with it.
    EXPECT_EQ(badStore.LoadedCount(), 1);
    EXPECT_TRUE(badStore.IsTemplateLoaded("Parts/Collar"));
    EXPECT_EQ(collar.use_count(), 2);  // this test's handle and the cache's
  }
}

}  // namespace
}  // namespace enginetest
