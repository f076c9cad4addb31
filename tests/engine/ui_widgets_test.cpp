// Widgets: image geometry (fills, nine slices), materials, sliders, scroll positions, sprites from
// PNG files, and click bindings to named handlers.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/resources_store.h"
#include "png_bytes.h"
#include "ui_test_fixture.h"

namespace enginetest {
namespace {

// Builds widgets on a canvas, changes them through their setters, and checks the geometry, values
// and log lines that come out. Image tests let BuildMesh fill a UiMesh, which Measure boils down
// to area, winding and bounds, so fills are judged by the shape covered and not by a fixed vertex
// list. Refused calls are checked by their return value and mostly through the captured log as
// well. Component types are registered before a test body runs, and click handlers before a
// binding names them. Sprites come from the test data folder or from PNG bytes made in memory.
const std::filesystem::path kUiData = std::filesystem::path(TAILOR_TEST_DATA_DIR) / "ui";

// Positive when A, B, C turn counter-clockwise with y pointing up: (0, 0), (1, 0), (0, 1) gives
// 0.5 * (1 * 1 - 0 * 0) = 0.5, and swapping two corners gives -0.5.
float SignedArea(glm::vec2 rA, glm::vec2 rB, glm::vec2 rC) { return 0.5f * ((rB.x - rA.x) * (rC.y - rA.y) - (rB.y - rA.y) * (rC.x - rA.x)); }

struct MeshFacts {
  float area = 0.0f;
  bool allCounterClockwise = true;
  eng::UiBox bounds;
  // The lows start at plus infinity and the highs at minus infinity, so the first vertex replaces
  // both whatever its values are.
  glm::vec2 uvLow{INFINITY};
  glm::vec2 uvHigh{-INFINITY};
};

// Area and winding come from the indexed triangles, bounds and uv from the whole vertex list, so a
// vertex no triangle uses still widens the bounds. Overlapping triangles count twice in the area.
// An empty mesh gives area 0 and infinite bounds, so check for emptiness before reading those.
MeshFacts Measure(const eng::UiMesh& rMesh) {
  MeshFacts facts;
  // Written as i + 2 < size because size() - 2 would wrap around to a huge unsigned number on an
  // empty mesh.
  for (size_t i = 0; i + 2 < rMesh.indices.size(); i += 3) {
    const float area = SignedArea(rMesh.vertices[rMesh.indices[i]].position, rMesh.vertices[rMesh.indices[i + 1]].position,
                                  rMesh.vertices[rMesh.indices[i + 2]].position);
    // The absolute value keeps a clockwise triangle from cancelling a good one; the winding is
    // judged on its own below.
    facts.area += std::abs(area);
    // The small negative margin lets triangles of no area, or a rounding error below zero, pass as
    // counter-clockwise.
    facts.allCounterClockwise = facts.allCounterClockwise && area > -1e-4f;
  }
  glm::vec2 low(INFINITY);
  glm::vec2 high(-INFINITY);
  for (const eng::UiVertex& vertex : rMesh.vertices) {
    low = glm::min(low, vertex.position);
    high = glm::max(high, vertex.position);
    facts.uvLow = glm::min(facts.uvLow, vertex.uv);
    facts.uvHigh = glm::max(facts.uvHigh, vertex.uv);
  }
  // A UiBox is a low corner and a size, not two corners.
  facts.bounds = {low, high - low};
  return facts;
}

class UiWidgets : public UiTest {
 protected:
  UiWidgets() { eng::RegisterUiComponents(); }

  // Anchors and pivot are all at the middle, so the rect is centred on its own origin: 200 x 100
  // runs from (-100, -50) to (100, 50). The expected positions in the image tests depend on this.
  eng::UiImage& Image(glm::vec2 rSize) {
    return Widget("Image", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, rSize}).AddComponent<eng::UiImage>();
  }

  // The world belongs to a base class, so it is built before the store that refers to it and
  // destroyed after it.
  eng::ResourcesStore store{world, kUiData};
};

// --- fills ---

struct FillCase {
  // Also becomes the test's name suffix, so it must be unique and hold only letters and digits.
  const char* name;
  eng::EFillMethod method;
  eng::EFillOrigin origin;
  bool clockwise;
  // Passed on as it is and may lie above 1; areaShare then holds the share after clamping.
  float amount;
  float areaShare;  // of the 200 x 100 rect
  eng::UiBox bounds;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const FillCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class UiImageFill : public UiWidgets, public ::testing::WithParamInterface<FillCase> {};

TEST_P(UiImageFill, CoversTheExpectedShareOfTheRect) {
  const FillCase& c = GetParam();
  eng::UiImage& image = Image({200, 100});
  image.SetType(eng::EImageType::Filled);
  // The method is set before the origin because the origin is checked against it: a vertical fill,
  // for one, refuses Left.
  image.SetFillMethod(c.method);
  ASSERT_TRUE(image.SetFillOrigin(c.origin));
  image.SetFillClockwise(c.clockwise);
  ASSERT_TRUE(image.SetFillAmount(c.amount));
  image.SetColor({1, 0, 0, 0.5f});
  eng::UiMesh mesh;
  image.BuildMesh(mesh);

  const MeshFacts facts = Measure(mesh);
  EXPECT_NEAR(facts.area, c.areaShare * 200.0f * 100.0f, 1e-2f);
  EXPECT_TRUE(facts.allCounterClockwise);
  // The area alone cannot tell which part was filled. A clockwise quarter from the top and a
  // counter-clockwise one both cover 5000 square units, but the first lies right of the middle and
  // the second left of it.
  EXPECT_NEAR(facts.bounds.min.x, c.bounds.min.x, 1e-3f);
  EXPECT_NEAR(facts.bounds.min.y, c.bounds.min.y, 1e-3f);
  EXPECT_NEAR(facts.bounds.size.x, c.bounds.size.x, 1e-3f);
  EXPECT_NEAR(facts.bounds.size.y, c.bounds.size.y, 1e-3f);
  // The uv follow the positions: (0, 0) at the rect's bottom-left, (1, 1) at its top-right.
  EXPECT_NEAR(facts.uvLow.x, (c.bounds.min.x + 100.0f) / 200.0f, 1e-4f);
  // For VerticalFromBottom the box's top is -50 + 50 = 0, so the highest v must be (0 + 50) / 100
  // = 0.5: the fill cuts the picture off and does not squeeze it.
  EXPECT_NEAR(facts.uvHigh.y, (c.bounds.Max().y + 50.0f) / 100.0f, 1e-4f);
  for (const eng::UiVertex& vertex : mesh.vertices) EXPECT_EQ(vertex.color, glm::vec4(1, 0, 0, 0.5f));
}

using eng::EFillMethod;
using eng::EFillOrigin;

// Boxes are low corner, then size. VerticalFromTop at 0.3 fills 30 of 100 units, from y = 20 up to
// 50. Three quarters of a radial fill already touch all four sides, so there only the area differs
// from a full one.
const FillCase kFillCases[] = {
    {"HorizontalFromLeft", EFillMethod::Horizontal, EFillOrigin::Left, true, 0.25f, 0.25f, {{-100, -50}, {50, 100}}},
    {"HorizontalFromRight", EFillMethod::Horizontal, EFillOrigin::Right, true, 0.25f, 0.25f, {{50, -50}, {50, 100}}},
    {"VerticalFromBottom", EFillMethod::Vertical, EFillOrigin::Bottom, true, 0.5f, 0.5f, {{-100, -50}, {200, 50}}},
    {"VerticalFromTop", EFillMethod::Vertical, EFillOrigin::Top, true, 0.3f, 0.3f, {{-100, 20}, {200, 30}}},
    {"RadialFromTopClockwiseQuarter", EFillMethod::Radial, EFillOrigin::Top, true, 0.25f, 0.25f, {{0, 0}, {100, 50}}},
    {"RadialFromTopCounterClockwiseQuarter", EFillMethod::Radial, EFillOrigin::Top, false, 0.25f, 0.25f, {{-100, 0}, {100, 50}}},
    {"RadialFromBottomClockwiseHalf", EFillMethod::Radial, EFillOrigin::Bottom, true, 0.5f, 0.5f, {{-100, -50}, {100, 100}}},
    {"RadialFromLeftThreeQuarters", EFillMethod::Radial, EFillOrigin::Left, true, 0.75f, 0.75f, {{-100, -50}, {200, 100}}},
    {"RadialFull", EFillMethod::Radial, EFillOrigin::Right, false, 1.0f, 1.0f, {{-100, -50}, {200, 100}}},
    {"AmountAboveOneIsClamped", EFillMethod::Horizontal, EFillOrigin::Left, true, 3.0f, 1.0f, {{-100, -50}, {200, 100}}},
};

INSTANTIATE_TEST_SUITE_P(UiCases, UiImageFill, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(UiWidgets, EmptyFillAndPlainColourImage) {
  eng::UiImage& image = Image({200, 100});
  // One mesh serves both builds, so the empty result below also shows that BuildMesh drops the
  // quad left from the first.
  eng::UiMesh mesh;
  image.BuildMesh(mesh);  // no sprite: a plain quad of the colour
  EXPECT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.indices.size(), 6u);
  image.SetType(eng::EImageType::Filled);
  ASSERT_TRUE(image.SetFillAmount(0.0f));
  image.BuildMesh(mesh);
  EXPECT_TRUE(mesh.vertices.empty());
  // NaN is refused with an error, while a finite amount above 1 is clamped and accepted.
  EXPECT_FALSE(image.SetFillAmount(NAN));
  image.SetFillMethod(EFillMethod::Vertical);
  EXPECT_FALSE(image.SetFillOrigin(EFillOrigin::Left));  // not an edge a vertical fill starts at
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 2);
}

// --- nine slices ---

TEST_F(UiWidgets, SlicedImageKeepsItsCornersAndShrinksThemWhenTooSmall) {
  auto sprite = store.LoadAsset<eng::Sprite>("Sprites/Panel");
  ASSERT_TRUE(sprite);
  eng::UiImage& image = Image({200, 100});
  image.SetSprite(sprite);
  image.SetType(eng::EImageType::Sliced);
  ASSERT_TRUE(image.SetBorder({12, 12, 12, 12}));

  eng::UiMesh mesh;
  image.BuildMesh(mesh);
  // Quads do not share corners: 9 * 4 = 36 vertices.
  ASSERT_EQ(mesh.vertices.size(), 36u);  // nine quads
  // The first quad is the bottom-left corner: 12 x 12 units, a quarter of the sprite on each axis.
  EXPECT_EQ(mesh.vertices[0].position, glm::vec2(-100, -50));
  // Vertex 2 is the corner diagonally across from vertex 0: -100 + 12 = -88 and -50 + 12 = -38.
  // Its uv is 12 / 48 = 0.25.
  EXPECT_EQ(mesh.vertices[2].position, glm::vec2(-88, -38));
  EXPECT_EQ(mesh.vertices[2].uv, glm::vec2(0.25f, 0.25f));
  EXPECT_NEAR(Measure(mesh).area, 200.0f * 100.0f, 1e-2f);

  // The side borders need 12 + 12 = 24 units but only 20 are there, so each shrinks to 10 and the
  // first corner ends at -10 + 10 = 0. Height is handled separately: 24 fits into 100, so the
  // corner stays 12 high.
  ASSERT_TRUE(RectOf(image.Owner()).SetSize({20, 100}));  // narrower than both side borders
  image.BuildMesh(mesh);
  EXPECT_EQ(mesh.vertices.size(), 24u);  // the centre column has no width left
  EXPECT_EQ(mesh.vertices[2].position, glm::vec2(0, -38));
  EXPECT_NEAR(Measure(mesh).area, 20.0f * 100.0f, 1e-2f);

  EXPECT_FALSE(image.SetBorder({30, 0, 30, 0}));  // 60 > 48 pixels
  EXPECT_TRUE(log.Contains("is wider than the sprite (48, 48)", eng::ELogLevel::Error));
  // A refused border leaves the former one in place.
  EXPECT_EQ(image.Border(), glm::vec4(12));
}

// --- materials ---

TEST_F(UiWidgets, MaterialPropertiesByNameKeepTheirKind) {
  eng::UiMaterial& material = Image({10, 10}).Material();
  material.SetShader("UI/CircleMask");
  ASSERT_TRUE(material.SetVector("_Center", {0, 0, 0, 0}));
  ASSERT_TRUE(material.SetFloat("_Slider", 1600));
  // A second write under the same name replaces the value, which is why two properties are counted
  // below and not three.
  ASSERT_TRUE(material.SetFloat("_Slider", 1520));
  EXPECT_EQ(material.GetFloat("_Slider"), 1520.0f);
  EXPECT_EQ(material.GetVector("_Center"), glm::vec4(0));
  EXPECT_EQ(material.Properties().size(), 2u);
  // Reading a property as the wrong kind gives an empty optional, just like an unknown name.
  // Writing it as the wrong kind is refused with an error.
  EXPECT_FALSE(material.GetFloat("_Center").has_value());
  EXPECT_FALSE(material.GetFloat("_Missing").has_value());
  EXPECT_FALSE(material.SetFloat("_Center", 1.0f));
  EXPECT_TRUE(log.Contains("material 'UI/CircleMask': property '_Center' is a vector, not a float", eng::ELogLevel::Error));
}

// --- sliders ---

TEST_F(UiWidgets, SliderClampsAndShowsItsValueInFillAndHandle) {
  eng::SceneObject& bar = Widget("Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 40}});
  // With no size of its own the fill is exactly as wide as its anchors span, so the slider sizes
  // it through the anchors alone: 0.25 * 600 = 150.
  eng::UiRect& fill = RectOf(Widget(bar, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  eng::UiRect& handle = RectOf(Widget(bar, "Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0}}));
  auto& slider = bar.AddComponent<eng::UiSlider>();
  slider.SetFill(&fill);
  slider.SetHandle(&handle);
  std::vector<float> changes;
  slider.AddChangeListener([&changes](float rValue) { changes.push_back(rValue); });

  ASSERT_TRUE(slider.SetValue(0.25f));
  EXPECT_EQ(fill.RectSize(), glm::vec2(150, 40));
  EXPECT_EQ(handle.AnchorMin().x, 0.25f);
  ASSERT_TRUE(slider.SetValue(1.7f));
  EXPECT_EQ(slider.Value(), 1.0f);
  ASSERT_TRUE(slider.SetValue(1.0f));  // no change: no call
  // False keeps the listeners quiet, but the value still changes: -3 is clamped to 0 and the fill
  // empties, while the list of changes stays at two entries.
  ASSERT_TRUE(slider.SetValue(-3.0f, false));
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 1.0f}));
  EXPECT_EQ(fill.RectSize().x, 0.0f);

  // The value was 0, below the new range, so it is pulled up to 10. Half of the range is then 10 +
  // 0.5 * 10 = 15.
  ASSERT_TRUE(slider.SetRange(10, 20));
  EXPECT_EQ(slider.Value(), 10.0f);
  ASSERT_TRUE(slider.SetNormalizedValue(0.5f));
  EXPECT_EQ(slider.Value(), 15.0f);
  // The fill now grows from the right edge, so half a slider spans the anchors 0.5 to 1 instead of
  // 0 to 0.5.
  slider.SetDirection(eng::ESliderDirection::RightToLeft);
  EXPECT_EQ(fill.AnchorMin().x, 0.5f);
  EXPECT_EQ(fill.AnchorMax().x, 1.0f);

  EXPECT_FALSE(slider.SetRange(5, 5));
  EXPECT_FALSE(slider.SetValue(NAN));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("slider 'UI/Canvas/Bar': range 5..5 needs finite bounds with min < max", eng::ELogLevel::Error));
}

// --- scroll positions ---

TEST_F(UiWidgets, ScrollViewPositionsMapToTheContentEdges) {
  eng::SceneObject& view = Widget("View", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300}});
  // Anchored and pivoted at the view's top-left, so position (0, 0) lines up both top-left
  // corners. The travel is 1000 - 400 = 600 across and 900 - 300 = 600 down.
  eng::UiRect& content = RectOf(Widget(view, "Content", {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {1000, 900}}));
  auto& scroll = view.AddComponent<eng::UiScrollView>();
  scroll.SetContent(&content);
  scroll.SetVertical(true);

  scroll.SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(content.AnchoredPosition().x, -300.0f, 1e-3f);  // half of 600 units of travel
  // The top edge starts at the top: vertically that is position 1.
  EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1.0f, 1e-5f);
  // Position 0 is the bottom edge, which shows once the content has risen by its whole travel of
  // 600.
  scroll.SetVerticalNormalizedPosition(0.0f);
  EXPECT_NEAR(content.AnchoredPosition().y, 600.0f, 1e-3f);

  ASSERT_TRUE(content.SetSize({300, 900}));  // narrower than the view: no horizontal travel
  content.SetAnchoredPosition({0, 0});
  scroll.SetHorizontalNormalizedPosition(1.0f);
  EXPECT_EQ(content.AnchoredPosition().x, 0.0f);
  // With no travel the position reads 0, whatever was asked for.
  EXPECT_EQ(scroll.HorizontalNormalizedPosition(), 0.0f);
}

// --- sprites ---

TEST_F(UiWidgets, SpriteLoadsItsPixelsFromAPng) {
  auto sprite = store.LoadAsset<eng::Sprite>("Sprites/Swatch");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(store.LoadAsset<eng::Sprite>("Sprites/Swatch"), sprite);  // cached
  EXPECT_EQ(sprite->Path(), "Sprites/Swatch");
  EXPECT_EQ(sprite->PixelSize(), glm::vec2(4, 2));
  EXPECT_EQ(sprite->PixelAt(0, 0), glm::vec4(1, 0, 0, 1));  // top-left
  EXPECT_EQ(sprite->PixelAt(3, 0), glm::vec4(1, 1, 1, 1));
  // Red and green stay at 1 beside an alpha of about a half, so colours are not multiplied by
  // alpha on loading.
  EXPECT_EQ(sprite->PixelAt(1, 1), glm::vec4(1, 1, 0, 128.0f / 255.0f));
  EXPECT_EQ(sprite->Border(), glm::vec4(0));
}

// The size in a PNG's header is checked before anything is decoded: a file of a few bytes can claim
// 16384 x 16384 pixels, a gigabyte of RGBA.
TEST(UiSprite, PngsLargerThan4096OnASideAreRefusedBeforeDecoding) {
  struct SizeCase {
    uint32_t width;
    uint32_t height;
    bool headerOnly;
    const char* error;  // nullptr: decodes
  };
  // The two header-only rows show the order of the checks: 16384 x 16384 fails on its size, while
  // 4096 x 4096 passes that check and fails on its absent pixels.
  const SizeCase cases[] = {
      {4096, 1, false, nullptr},
      {1, 4096, false, nullptr},
      {4097, 1, false, "the image is 4097x1 pixels; a sprite is at most 4096 on a side"},
      {1, 4097, false, "the image is 1x4097 pixels; a sprite is at most 4096 on a side"},
      {16384, 16384, true, "the image is 16384x16384 pixels; a sprite is at most 4096 on a side"},
      {4096, 4096, true, "not a readable PNG (the file ends before its pixels do)"},  // a fitting size with no pixels is still refused
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<uint8_t> bytes = PngBytes::Make(c.width, c.height, c.headerOnly);
    std::string error;
    const std::shared_ptr<eng::Sprite> sprite = eng::DecodeSpritePng(bytes, "Sprites/Sized", error);
    if (c.error == nullptr) {
      // A null sprite ends the whole test here, before the lines below would dereference it.
      ASSERT_NE(sprite, nullptr) << error;
      EXPECT_EQ(sprite->PixelSize(), glm::vec2(c.width, c.height));
      // The last pixel is read to show that the picture was decoded to its far corner.
      EXPECT_EQ(sprite->PixelAt(static_cast<int>(c.width) - 1, static_cast<int>(c.height) - 1), glm::vec4(0));
    } else {
      EXPECT_EQ(sprite, nullptr);
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(UiSprite, BorderMustFitTheSprite) {
  // 4 x 2 pixels of four bytes each make the 32 bytes.
  eng::Sprite sprite("Sprites/Test", 4, 2, std::vector<uint8_t>(32, 0));
  // An empty optional means accepted: 1 + 2 fits into 4 across and 0 + 1 into 2 down. The next
  // border needs 3 + 2 = 5 and is refused.
  EXPECT_EQ(sprite.SetBorder({1, 0, 2, 1}), std::nullopt);
  EXPECT_EQ(sprite.SetBorder({3, 0, 2, 0}), "border (3, 0, 2, 0) is wider than the sprite (4, 2)");
  EXPECT_EQ(sprite.SetBorder({0, -1, 0, 0}), "border (0, -1, 0, 0) has a negative side");
  EXPECT_EQ(sprite.Border(), glm::vec4(1, 0, 2, 1));
}

// --- click bindings to named handlers ---

class StartPanel final : public eng::Component {
 public:
  void OnClickStart() { ++starts; }
  void OnClickShop() { ++shops; }
  int starts = 0;
  int shops = 0;
};

class UiButtonBinding : public UiWidgets {
 protected:
  // Must run before a test binds a click, since AddClickBinding refuses a handler name that is not
  // registered.
  UiButtonBinding() {
    eng::RegisterHandler<StartPanel>("StartPanel", "OnClickStart", &StartPanel::OnClickStart);
    eng::RegisterHandler<StartPanel>("StartPanel", "OnClickShop", &StartPanel::OnClickShop);
  }
};

TEST_F(UiButtonBinding, BindingCallsTheNamedHandlerBeforeCodeListeners) {
  eng::SceneObject& panelObject = Widget("Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto& panel = panelObject.AddComponent<StartPanel>();
  eng::SceneObject& buttonObject = PixelBox(panelObject, "StartBtn", {0, 0}, {100, 100});
  buttonObject.AddComponent<eng::UiImage>();
  auto& button = buttonObject.AddComponent<eng::UiButton>();
  std::vector<int> order;
  // Records the count as it stands when the listener runs: 1 if the binding came first, 0 if not.
  // The listener is added before the binding, so the order of adding cannot explain a 1.
  button.AddClickListener([&] { order.push_back(panel.starts); });
  ASSERT_TRUE(button.AddClickBinding(&panelObject, "StartPanel", "OnClickStart"));

  Tap({50, 50});
  EXPECT_EQ(panel.starts, 1);
  EXPECT_EQ(panel.shops, 0);
  EXPECT_EQ(order, std::vector<int>{1});  // the binding ran first

  EXPECT_FALSE(button.AddClickBinding(&panelObject, "StartPanel", "OnClickStartBtn"));
  EXPECT_TRUE(log.Contains("button 'UI/Canvas/Panel/StartBtn': component type 'StartPanel' has no click handler 'OnClickStartBtn'",
                           eng::ELogLevel::Error));
  EXPECT_EQ(button.ClickBindings().size(), 1u);
}

TEST_F(UiButtonBinding, BindingToAnObjectWithoutTheComponentLogsAtClick) {
  eng::SceneObject& other = Widget("Other", {});
  auto& button = PixelBox(*canvasObject, "Btn", {0, 0}, {10, 10}).AddComponent<eng::UiButton>();
  // Accepted because the handler name is known for the type; whether the target object has that
  // component is looked up at the click.
  ASSERT_TRUE(button.AddClickBinding(&other, "StartPanel", "OnClickShop"));
  button.Click();
  EXPECT_TRUE(log.Contains("button 'UI/Canvas/Btn': 'UI/Canvas/Other' has no StartPanel for click handler 'OnClickShop'", eng::ELogLevel::Error));
  button.SetInteractable(false);
  // Drops the first click's error, so the count below covers the second click alone.
  log.Clear();
  button.Click();
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);  // a disabled button does nothing at all
}

}  // namespace
}  // namespace enginetest
