// Widgets from asset documents: a panel template with rects, images, texts, a slider, toggles, a
// layout group and a click binding; its instances; and the errors of bad UI documents.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/assets/assets.h"
#include "ui_test_fixture.h"

namespace enginetest {
namespace {

// The module a panel template binds its buttons to.
class UiTestPanel final : public eng::Component {
 public:
  // Reached only through the name it is registered under, which the documents give as the handler
  // of a click binding.
  void OnClickStart() { ++starts; }
  // Counted per component, so a test can tell which instance of the panel got the click.
  int starts = 0;
};

// A function of its own because gtest's fatal assertions return from the enclosing function and do
// not compile in a constructor. It runs for each test that uses templates, so registering the same
// names must succeed every time.
void RegisterForTemplates() {
  eng::RegisterUiComponents();
  eng::RegisterComponent<UiTestPanel>("UiTestPanel");
  // The handler is tied to the component type through the member pointer; a document must give
  // both names, and a wrong one of either is an error of its own, as the bad documents below show.
  ASSERT_TRUE(eng::RegisterHandler("OnClickStart", &UiTestPanel::OnClickStart));
}

class UiTemplate : public UiTest {
 protected:
  // The UiTest base has built the canvas and the store member exists by now, but no document has
  // been loaded yet. Types and handlers must be known before the first load, which checks names
  // against them.
  UiTemplate() { RegisterForTemplates(); }

  // Each call makes another instance under the canvas, at the same place as the earlier ones. The
  // check is an EXPECT because ASSERT cannot be used in a function that returns a value; a missing
  // instance ends the test through the exception of Must.
  eng::SceneObject& Open() {
    eng::TemplateRef panel = store.LoadTemplate("UIPrefabs/BeginPanel");
    // back() on an empty log would be undefined, hence the test for emptiness.
    EXPECT_NE(panel, nullptr) << (log.Lines().empty() ? "" : log.Lines().back().message);
    return Must(store.Instantiate(panel, canvasObject), "an instance of UIPrefabs/BeginPanel");
  }

  // Holds the world of the base class, which is built before this member and outlives it. Template
  // names are relative to this folder and leave out the .json ending.
  eng::ResourcesStore store{world, std::filesystem::path(TAILOR_TEST_DATA_DIR) / "ui"};
};

TEST_F(UiTemplate, PanelDocumentBuildsItsWidgets) {
  eng::SceneObject& panel = Open();
  // Boxes are read only after a frame has run on the new instance.
  Frame();
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 0) << log.Lines().front().message;

  eng::SceneObject& start = Node(panel, "StartBtn");
  const eng::UiBox box = RectOf(start).ScreenBox();
  // In canvas units the button is 520 x 160, from (280, 160) to (800, 320). Its middle is pixel
  // (270, 120), the point the click test taps.
  EXPECT_EQ(box.min, glm::vec2(140, 80));
  EXPECT_EQ(box.Max(), glm::vec2(400, 160));
  const auto& image = ComponentOf<eng::UiImage>(start);
  // Fatal, since the next line goes through the pointer.
  ASSERT_NE(image.GetSprite(), nullptr);
  EXPECT_EQ(image.GetSprite()->PixelSize(), glm::vec2(48, 48));
  EXPECT_EQ(image.Type(), eng::EImageType::Sliced);  // a border makes it sliced
  EXPECT_EQ(image.Border(), glm::vec4(12));
  // The channel is a byte over 255, about 0.753, so it is compared with a tolerance.
  EXPECT_NEAR(image.Color().g, 192.0f / 255.0f, 1e-6f);
  EXPECT_EQ(ComponentOf<eng::UiText>(Node(panel, "StartBtn/Label")).Text(), "PLAY");
  EXPECT_EQ(ComponentOf<eng::UiText>(Node(panel, "StartBtn/Label")).FontSize(), 64);

  // An explicit mode wins over the border's sliced default, in the instance as in the document.
  EXPECT_EQ(ComponentOf<eng::UiImage>(Node(panel, "Frame")).Type(), eng::EImageType::Simple);
  // The border is kept even though the simple mode was asked for.
  EXPECT_EQ(ComponentOf<eng::UiImage>(Node(panel, "Frame")).Border(), glm::vec4(8));

  const auto& mask = ComponentOf<eng::UiImage>(Node(panel, "Mask"));
  EXPECT_EQ(mask.Type(), eng::EImageType::Filled);
  EXPECT_EQ(mask.FillOrigin(), eng::EFillOrigin::Top);
  EXPECT_FALSE(mask.FillClockwise());
  EXPECT_FALSE(mask.RaycastTarget());
  // Material values set in the document must reach the material of the instance.
  EXPECT_EQ(mask.Material().GetFloat("_Slider"), 1600.0f);
  EXPECT_EQ(mask.Material().GetVector("_Center"), glm::vec4(0));

  const auto& slider = ComponentOf<eng::UiSlider>(Node(panel, "Bar"));
  EXPECT_EQ(slider.Max(), 2.0f);
  EXPECT_EQ(slider.Value(), 0.5f);
  EXPECT_EQ(slider.Fill(), eng::UiRect::Of(Node(panel, "Bar/Fill")));  // re-pointed into the instance
  // The fill shows the value as a share of the range by moving its right anchor: 0.5 of 2 is 0.25.
  EXPECT_EQ(Must(slider.Fill(), "slider fill").AnchorMax().x, 0.25f);

  // The row of toggles at the top-right corner: 10 in from the left and top, 20 apart.
  const eng::UiBox sound = RectOf(Node(panel, "Settings/Sound")).ScreenBox();
  const eng::UiBox vibrate = RectOf(Node(panel, "Settings/Vibrate")).ScreenBox();
  // In units this is (690, 1810). The top of the canvas is 1920, less the 10 of padding and a
  // toggle 100 high gives 1810; the pitch of 120 is that 100 plus the gap of 20.
  EXPECT_EQ(sound.min, glm::vec2(345, 905));
  EXPECT_EQ(vibrate.min.x - sound.min.x, 60.0f);  // 120 units at scale 0.5
  EXPECT_TRUE(ComponentOf<eng::UiToggle>(Node(panel, "Settings/Sound")).IsOn());
  // The check mark object is switched on and off with the state of the toggle.
  EXPECT_TRUE(Node(panel, "Settings/Sound/Check").ActiveSelf());
  EXPECT_FALSE(ComponentOf<eng::UiToggle>(Node(panel, "Settings/Vibrate")).IsOn());
}

// Both instances come from one template with the same binding, so a target left pointing at the
// template or at the other instance would show up in the wrong counter.
TEST_F(UiTemplate, ClickBindingCallsTheHandlerOfItsOwnInstance) {
  eng::SceneObject& first = Open();
  eng::SceneObject& second = Open();  // on top of the first
  // Both buttons lie under this point, and only the one created last may get the tap.
  Tap({270, 120});
  EXPECT_EQ(ComponentOf<UiTestPanel>(second).starts, 1);
  EXPECT_EQ(ComponentOf<UiTestPanel>(first).starts, 0);

  // An inactive panel must neither take the tap nor block it, so the next two reach the first one
  // and the counter of the second stays at 1.
  second.SetActive(false);
  Tap({270, 120});
  Tap({270, 120});
  EXPECT_EQ(ComponentOf<UiTestPanel>(first).starts, 2);
  EXPECT_EQ(ComponentOf<UiTestPanel>(second).starts, 1);
  Tap({270, 300});  // over the panel background, which draws nothing and catches nothing
  EXPECT_EQ(ComponentOf<UiTestPanel>(first).starts, 2);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

// --- bad documents ---

struct BadDocument {
  const char* name;
  const char* document;  // one template, saved as assets/UIPrefabs/Bad.json
  const char* error;     // the whole error line
};

// Shows the case name in failures; the default would print the struct as bytes.
void PrintTo(const BadDocument& rCase, std::ostream* rOut) { *rOut << rCase.name; }

// Derives from WorldTest and not UiTest: the documents fail while loading, so no instance is made
// and no canvas is needed.
class UiTemplateBadInput : public WorldTest, public ::testing::WithParamInterface<BadDocument> {
 protected:
  UiTemplateBadInput() {
    RegisterForTemplates();
    // The process id keeps test processes running side by side out of each other's folder. Cases
    // within one process reuse the same path, one after another.
    mFolder = std::filesystem::path(::testing::TempDir()) / ("tailor_ui_" + std::to_string(::getpid()));
    // The folder name matters: the expected errors begin with "assets/", the last part of the
    // store's root.
    std::filesystem::create_directories(mFolder / "assets" / "UIPrefabs");
    // Panel.png is a readable sprite for the border case, Corrupt.png one whose content is
    // refused. The documents name them without the ending.
    for (const char* sprite : {"Panel.png", "Corrupt.png"}) {
      // Overwriting lets the copy succeed when an earlier run left its files behind.
      std::filesystem::copy_file(std::filesystem::path(TAILOR_TEST_DATA_DIR) / "ui" / "Sprites" / sprite, mFolder / "assets" / sprite,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  ~UiTemplateBadInput() override {
    // The overload with an error code does not throw on a file system error; an exception leaving
    // a destructor would end the whole test run.
    std::error_code error;
    std::filesystem::remove_all(mFolder, error);
  }

  std::filesystem::path mFolder;
};

TEST_P(UiTemplateBadInput, FailsWithFilePointerAndReason) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the store reads the file.
  std::ofstream(mFolder / "assets" / "UIPrefabs" / "Bad.json") << GetParam().document;
  eng::ResourcesStore store(world, mFolder / "assets");
  EXPECT_EQ(store.LoadTemplate("UIPrefabs/Bad"), nullptr);
  // One mistake must give one error, not a chain of them from each level of the loader. It is
  // fatal because the next line needs a last entry.
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  // Compared as a whole: the file, the JSON pointer to the offending value, then the reason. For a
  // clash between two keys the pointer names one of them, as /rect/anchorMax does for crossed
  // anchors. A pointer can also go through nested objects, as in /children/0/rect/anchorMax.
  EXPECT_EQ(log.Lines().back().message, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    UiCases, UiTemplateBadInput,
    ::testing::Values(
        BadDocument{"AnchorBelowZero", R"({"name": "P", "rect": {"anchorMin": [-0.1, 0]}})",
                    "assets/UIPrefabs/Bad.json: /rect/anchorMin: anchorMin (-0.1, 0) must lie in 0..1"},
        BadDocument{"AnchorAboveOne", R"({"name": "P", "children": [{"name": "C", "rect": {"anchorMax": [1, 1.5]}}]})",
                    "assets/UIPrefabs/Bad.json: /children/0/rect/anchorMax: anchorMax (1, 1.5) must lie in 0..1"},
        BadDocument{"AnchorsCrossed", R"({"name": "P", "rect": {"anchorMin": [0.8, 0], "anchorMax": [0.2, 1]}})",
                    "assets/UIPrefabs/Bad.json: /rect/anchorMax: anchors (0.8, 0)-(0.2, 1) must lie in 0..1 with min <= max"},
        BadDocument{"NegativeSize", R"({"name": "P", "rect": {"size": [-5, 10]}})",
                    "assets/UIPrefabs/Bad.json: /rect/size: size (-5, 10) is negative where the anchors meet"},
        BadDocument{"UnknownRectKey", R"({"name": "P", "rect": {"width": 10}})",
                    "assets/UIPrefabs/Bad.json: /rect/width: unknown key 'width' of a rect (anchorMin, anchorMax, pivot, pos, size)"},
        BadDocument{"UnknownWidgetField", R"({"name": "P", "components": [{"type": "Image", "colour": [1, 0, 0]}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/colour: unknown field 'colour' of component type 'Image'"},
        BadDocument{"UnknownHandler",
                    R"({"name": "P", "components": [{"type": "UiTestPanel"}, {"type": "Button", "onClick": [{"target": "/", "component": "UiTestPanel", "handler": "OnClickStartBtn"}]}]})",
                    "assets/UIPrefabs/Bad.json: /components/1/onClick/0/handler: component type 'UiTestPanel' has no click handler 'OnClickStartBtn'"},
        BadDocument{"UnknownHandlerType",
                    R"({"name": "P", "components": [{"type": "Button", "onClick": [{"target": "/", "component": "ViewNope", "handler": "OnClick"}]}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/onClick/0/component: unknown component type 'ViewNope'"},
        BadDocument{"BindingTargetMissing",
                    R"({"name": "P", "components": [{"type": "Button", "onClick": [{"target": "/Nope", "component": "UiTestPanel", "handler": "OnClickStart"}]}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/onClick/0/target: reference '/Nope' points to no object"},
        BadDocument{"BindingWithoutHandler",
                    R"({"name": "P", "components": [{"type": "Button", "onClick": [{"target": "/", "component": "UiTestPanel"}]}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/onClick/0: a click binding needs \"target\", \"component\" and \"handler\""},
        BadDocument{"FillOriginOfAnotherMethod", R"({"name": "P", "components": [{"type": "Image", "fill": {"method": "Horizontal", "origin": "Top"}}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/fill/origin: this origin does not suit the fill method: horizontal fills "
                    "start at Left or Right, vertical ones at Bottom or Top"},
        BadDocument{"FillAmountAboveOne", R"({"name": "P", "components": [{"type": "Image", "fill": {"amount": 1.5}}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/fill/amount: fill amount 1.5 must lie in 0..1"},
        BadDocument{"ModeAgainstFill", R"({"name": "P", "components": [{"type": "Image", "fill": {"amount": 0.5}, "mode": "Simple"}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/mode: an image with a fill block has the mode \"Filled\""},
        BadDocument{"BorderAndFill", R"({"name": "P", "components": [{"type": "Image", "border": [1, 1, 1, 1], "fill": {}}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/fill: a filled image has no border: drop \"border\" or \"fill\""},
        BadDocument{"SpriteEscapesTheAssetFolder", R"({"name": "P", "components": [{"type": "Image", "sprite": "../Panel"}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/sprite: cannot load '../Panel': resources path '../Panel' is refused: '..' "
                    "leaves the asset folder"},
        BadDocument{"CorruptSprite", R"({"name": "P", "components": [{"type": "Image", "sprite": "Corrupt"}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/sprite: cannot load 'Corrupt': assets/Corrupt.png: not a readable PNG "
                    "(first not IHDR)"},
        BadDocument{"BorderWiderThanSprite", R"({"name": "P", "components": [{"type": "Image", "sprite": "Panel", "border": [30, 0, 30, 0]}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/sprite: border (30, 0, 30, 0) is wider than the sprite (48, 48)"},
        BadDocument{"MaterialVectorOfThree", R"({"name": "P", "components": [{"type": "Image", "material": {"vectors": {"_Center": [0, 0, 0]}}}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/material/vectors/_Center: expected an array of 4 numbers, got an array of 3"},
        BadDocument{"SliderValueOutsideRange", R"({"name": "P", "components": [{"type": "Slider", "range": [0, 1], "value": 3}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/value: value 3 lies outside the range 0..1"},
        BadDocument{"NegativeSpacing", R"({"name": "P", "components": [{"type": "GridLayout", "spacing": [4, -2]}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/spacing: spacing (4, -2) must not be negative"},
        BadDocument{"TextSizeZero", R"({"name": "P", "components": [{"type": "Text", "size": 0}]})",
                    "assets/UIPrefabs/Bad.json: /components/0/size: font size 0 must be at least 1"}),
    [](const ::testing::TestParamInfo<BadDocument>& rInfo) { return std::string(rInfo.param.name); });

}  // namespace
}  // namespace enginetest
