// Rects: anchors, pivot, size and anchored position resolved to screen pixels, and the one-owner rule
// between the anchored position and the Transform.
#include <cmath>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "ui_test_fixture.h"

namespace enginetest {
namespace {

using eng::UiBox;

// Builds widgets on a 540 x 960 screen and compares where their rects land with figures worked out
// by hand. One table of anchor cases is resolved on two screens, single tests write through the
// rect or through the Transform and check that the other side follows, and a second table feeds
// the setters values they must refuse. Pixels count from the bottom-left corner with y up; canvas
// units times the scale, 0.5 at the start, give pixel lengths. After a screen change the canvas is
// read at once, but widgets only after a frame.
struct Pixels {
  float x0, y0, x1, y1;
};

struct AnchorCase {
  const char* name;
  std::optional<RectInit> parent;  // the widget sits in this parent when set
  RectInit widget;
  Pixels phone;    // 540 x 960: scale 0.5, canvas 1080 x 1920
  Pixels desktop;  // 1920 x 1080: scale 0.5625, canvas 3413.33 x 1920
};

// Five vec2 arguments in a row, so the compiler catches no mix-up: the order is that of the fields
// of RectInit.
RectInit Init(glm::vec2 rMin, glm::vec2 rMax, glm::vec2 rPivot, glm::vec2 rPos, glm::vec2 rSize) { return {rMin, rMax, rPivot, rPos, rSize}; }

// Size is added to the span between the anchors. StretchInset on the phone: 1080 - 40 = 1040 units
// wide, and the centred pivot takes 20 units off each side, so x runs from 10 to 530 px.
// BottomHalfCornerPivot: the span 1080 x 960 shrinks to 980 x 910 and, with pivot 0, starts at
// (30, 40), so it ends at (1010, 950) units, which is (505, 475) px.
const AnchorCase kAnchorCases[] = {
    {"StretchFull", std::nullopt, Init({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), {0, 0, 540, 960}, {0, 0, 1920, 1080}},
    {"StretchInset", std::nullopt, Init({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}),
     {10, 25, 530, 935}, {11.25f, 28.125f, 1908.75f, 1051.875f}},
    {"Centre", std::nullopt, Init({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}),
     {220, 455, 320, 505}, {903.75f, 511.875f, 1016.25f, 568.125f}},
    {"CentreOffset", std::nullopt, Init({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -200}, {200, 100}),
     {270, 355, 370, 405}, {960, 399.375f, 1072.5f, 455.625f}},
    {"BottomLeftCorner", std::nullopt, Init({0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}), {5, 10, 55, 35}, {5.625f, 11.25f, 61.875f, 39.375f}},
    {"TopRightCorner", std::nullopt, Init({1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}),
     {485, 925, 535, 950}, {1858.125f, 1040.625f, 1914.375f, 1068.75f}},
    {"BottomStrip", std::nullopt, Init({0, 0}, {1, 0}, {0.5f, 0}, {0, 240}, {-100, 160}), {25, 120, 515, 200}, {28.125f, 135, 1891.875f, 225}},
    {"BottomHalfCornerPivot", std::nullopt, Init({0, 0}, {1, 0.5f}, {0, 0}, {30, 40}, {-100, -50}),
     {15, 20, 505, 475}, {16.875f, 22.5f, 1880.625f, 534.375f}},
    {"TopLeftPivotAtCentre", std::nullopt, Init({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {200, 100}),
     {270, 430, 370, 480}, {960, 483.75f, 1072.5f, 540}},
    {"LeftHalfOfCentredParent", Init({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}),
     Init({0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), {220, 455, 270, 505}, {903.75f, 511.875f, 960, 568.125f}},
    {"OffsetInsideStretchedParent", Init({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}),
     Init({1, 0}, {1, 0}, {1, 0}, {-20, 30}, {60, 40}), {490, 40, 520, 60}, {1863.75f, 45, 1897.5f, 67.5f}},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of AnchorCase.
void PrintTo(const AnchorCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

// UiTest already brings the gtest base class, so the parameter is mixed in through
// WithParamInterface; TestWithParam would bring that base a second time.
class UiRectAnchors : public UiTest, public ::testing::WithParamInterface<AnchorCase> {
 protected:
  // The tolerance absorbs float rounding, since a canvas width such as 3413.33 has no exact value.
  void ExpectBox(const eng::UiRect& rRect, const Pixels& rExpected) {
    const UiBox box = rRect.ScreenBox();
    EXPECT_NEAR(box.min.x, rExpected.x0, 1e-3f);
    EXPECT_NEAR(box.min.y, rExpected.y0, 1e-3f);
    EXPECT_NEAR(box.Max().x, rExpected.x1, 1e-3f);
    EXPECT_NEAR(box.Max().y, rExpected.y1, 1e-3f);
  }
};

TEST_P(UiRectAnchors, ResolvesOnPhoneAndDesktopScreens) {
  const AnchorCase& c = GetParam();
  eng::SceneObject* parent = canvasObject;
  if (c.parent) parent = &Widget("Parent", *c.parent);
  eng::UiRect& rect = RectOf(Widget(*parent, "Widget", c.widget));

  // No frame has run yet: the box must be right as soon as the widget is built.
  ExpectBox(rect, c.phone);
  // The pivot is where the Transform is, and the anchored position reads back unchanged.
  const UiBox phoneBox = rect.ScreenBox();
  // TopLeftPivotAtCentre has pivot (0, 1) and the box (270, 430)-(370, 480), so its Transform must
  // stand at (270, 480), the middle of the screen.
  EXPECT_NEAR(rect.GetTransform().Position().x, phoneBox.min.x + c.widget.pivot.x * phoneBox.size.x, 1e-3f);
  EXPECT_NEAR(rect.GetTransform().Position().y, phoneBox.min.y + c.widget.pivot.y * phoneBox.size.y, 1e-3f);

  world.SetScreenSize({1920, 1080});
  Frame();
  ExpectBox(rect, c.desktop);
  // The new screen moves the Transform too. Were that taken for an outside move, the anchored
  // position would drift here.
  EXPECT_NEAR(rect.AnchoredPosition().x, c.widget.pos.x, 1e-3f);
  EXPECT_NEAR(rect.AnchoredPosition().y, c.widget.pos.y, 1e-3f);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(UiCases, UiRectAnchors, ::testing::ValuesIn(kAnchorCases),
                         [](const ::testing::TestParamInfo<AnchorCase>& rInfo) { return std::string(rInfo.param.name); });

using UiRectConsistency = UiTest;

// The scale is the smaller of width / 1080 and height / 1920, and the canvas size is the screen
// divided by it. For 1920 x 1080 the ratios are 1.78 and 0.5625, so the width becomes 1920 /
// 0.5625 = 3413.33 units.
TEST_F(UiRectConsistency, CanvasMapsTheReferenceAreaByTheTighterAxis) {
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
  EXPECT_EQ(canvas->Size(), glm::vec2(1080, 1920));
  world.SetScreenSize({1080, 2340});  // a tall phone: width decides, the height gains units
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
  EXPECT_EQ(canvas->Size(), glm::vec2(1080, 2340));
  world.SetScreenSize({1920, 1080});  // a desktop window: height decides
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5625f);
  EXPECT_NEAR(canvas->Size().x, 3413.333f, 1e-2f);
  // The origin of canvas space is the middle of the screen, not a corner.
  EXPECT_EQ(canvas->CanvasToScreen({0, 0}), glm::vec2(960, 540));
  EXPECT_EQ(canvas->Rect().RectSize(), canvas->Size());
}

TEST_F(UiRectConsistency, SettingTheWorldPositionMovesTheWidgetAndItsAnchoredPosition) {
  eng::UiRect& rect = RectOf(Widget("Coin", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}}));
  rect.GetTransform().SetPosition({300, 500, 0});  // what a world-position tween does every frame

  EXPECT_NEAR(rect.AnchoredPosition().x, 60.0f, 1e-3f);  // (300 - 270) px / 0.5
  // (500 - 480) px / 0.5 = 40 units.
  EXPECT_NEAR(rect.AnchoredPosition().y, 40.0f, 1e-3f);
  EXPECT_NEAR(rect.ScreenCenter().x, 300.0f, 1e-3f);
  EXPECT_NEAR(rect.ScreenCenter().y, 500.0f, 1e-3f);

  // The adopted place stays anchored when the screen changes.
  world.SetScreenSize({1920, 1080});
  Frame();
  EXPECT_NEAR(rect.ScreenCenter().x, 960.0f + 60.0f * 0.5625f, 1e-3f);
  EXPECT_NEAR(rect.ScreenCenter().y, 540.0f + 40.0f * 0.5625f, 1e-3f);

  // And an anchored-position write moves the Transform at once.
  rect.SetAnchoredPosition({0, 0});
  // No frame runs between the write and this read.
  EXPECT_NEAR(rect.GetTransform().Position().x, 960.0f, 1e-3f);
}

TEST_F(UiRectConsistency, TopAnchoredWidgetFollowsTheTopOfATallerScreen) {
  eng::UiRect& rect = RectOf(Widget("Banner", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -100}, {400, 100}}));
  // The top is at 1920 units, 100 below it is 1820, and at scale 0.5 that is 910 px.
  EXPECT_NEAR(rect.ScreenCenter().y, 910.0f, 1e-3f);
  world.SetScreenSize({540, 1170});  // canvas 1080 x 2340
  Frame();
  // The width still sets the scale to 0.5, so (2340 - 100) * 0.5 = 1120.
  EXPECT_NEAR(rect.ScreenCenter().y, 1120.0f, 1e-3f);
  EXPECT_NEAR(rect.AnchoredPosition().y, -100.0f, 1e-3f);
}

TEST_F(UiRectConsistency, ResizingAParentKeepsChildrenAnchoredAndOutsideMovesAdopted) {
  eng::SceneObject& panel = Widget("Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
  eng::UiRect& corner = RectOf(Widget(panel, "Corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}}));
  eng::UiRect& moved = RectOf(Widget(panel, "Moved", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50}}));
  moved.GetTransform().SetLocalPosition({-150, -150, 7});  // 50 right and up of the bottom-left corner

  // Nothing has read the moved child since its Transform was written, so the resize itself must
  // settle that move against the old 400 x 400 panel before the corners shift.
  ASSERT_TRUE(RectOf(panel).SetSize({600, 200}));
  // Top-right child: still in the top-right corner (x 300, y 100 in the panel).
  EXPECT_NEAR(corner.GetTransform().LocalPosition().x, 300.0f, 1e-3f);
  EXPECT_NEAR(corner.GetTransform().LocalPosition().y, 100.0f, 1e-3f);
  // The foreign move was taken as the anchored position, measured from the old corner, and follows.
  EXPECT_NEAR(moved.AnchoredPosition().x, 50.0f, 1e-3f);
  // Local positions count from the panel's centred pivot. The bottom-left corner is now at (-300,
  // -100), and the adopted offset (50, 50) puts the child at (-250, -50).
  EXPECT_NEAR(moved.GetTransform().LocalPosition().x, -250.0f, 1e-3f);
  EXPECT_NEAR(moved.GetTransform().LocalPosition().y, -50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(moved.GetTransform().LocalPosition().z, 7.0f);  // z is never the rect's
}

TEST_F(UiRectConsistency, ReparentingKeepsTheWorldPlace) {
  eng::SceneObject& left = Widget("Left", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {200, 200}});
  eng::SceneObject& right = Widget("Right", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {200, 200}});
  eng::SceneObject& item = Widget(left, "Item", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20}});
  const glm::vec2 before = RectOf(item).ScreenCenter();
  item.SetParent(&right);
  EXPECT_NEAR(RectOf(item).ScreenCenter().x, before.x, 1e-3f);
  // The item stays 100 units from the left edge, while its new anchor is the centre of the right
  // panel at 1080 - 100 = 980, so it reads 100 - 980 = -880.
  EXPECT_NEAR(RectOf(item).AnchoredPosition().x, -(1080.0f - 200.0f), 1e-3f);
  // Asked again because reading the anchored position must not move the widget.
  EXPECT_NEAR(RectOf(item).ScreenCenter().x, before.x, 1e-3f);
}

TEST_F(UiRectConsistency, WidthSetKeepsStretchedAnchors) {
  eng::SceneObject& group = Widget("Group", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {100, -200}});
  ASSERT_TRUE(RectOf(group).SetRectWidth(2500));
  EXPECT_EQ(RectOf(group).AnchorMin(), glm::vec2(0, 0));
  EXPECT_EQ(RectOf(group).AnchorMax(), glm::vec2(0, 1));
  // The vertical anchors still spread, so the height stays 1920 - 200 = 1720; only the width,
  // where the anchors meet, takes the new value.
  EXPECT_EQ(RectOf(group).RectSize(), glm::vec2(2500, 1720));
}

// A zero scale cannot be divided out again, so corners must come out finite and flat, and the
// drawer must open again afterwards.
TEST_F(UiRectConsistency, ScaledToZeroHeightCollapsesWithItsChildren) {
  eng::SceneObject& drawer = Widget("Drawer", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0}, {300, 600}});
  eng::SceneObject& row = Widget(drawer, "Row", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100}});
  drawer.GetTransform().SetLocalScale({1, 0, 1});
  for (eng::SceneObject* object : {&drawer, &row}) {
    const auto corners = RectOf(*object).WorldCorners();
    EXPECT_FLOAT_EQ(corners[0].y, corners[2].y) << object->Name();
    EXPECT_FLOAT_EQ(corners[0].y, 480.0f) << object->Name();  // the drawer's top, its pivot
  }
  drawer.GetTransform().SetLocalScale({1, 0.5f, 1});
  // 600 units * 0.5 local scale * 0.5 canvas scale.
  EXPECT_NEAR(RectOf(drawer).ScreenBox().size.y, 150.0f, 1e-3f);
}

// The setter's own result comes back from apply; reason is only a part of the expected message.
struct BadRectCase {
  const char* name;
  std::function<bool(eng::UiRect&)> apply;
  const char* reason;
};

void PrintTo(const BadRectCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class UiRectBadInput : public UiTest, public ::testing::WithParamInterface<BadRectCase> {};

TEST_P(UiRectBadInput, IsRefusedWithAnErrorNamingTheWidget) {
  eng::UiRect& rect = RectOf(Widget("Bad", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}}));
  // Drops whatever the setup logged, so the count below belongs to the refused call alone.
  log.Clear();
  EXPECT_FALSE(GetParam().apply(rect));
  // Fatal on a mismatch, because the message below calls back() on the lines, which needs at least
  // one.
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("UI/Canvas/Bad", eng::ELogLevel::Error));
  EXPECT_TRUE(log.Contains(GetParam().reason, eng::ELogLevel::Error)) << log.Lines().back().message;
  // Nothing changed.
  EXPECT_EQ(rect.AnchorMin(), glm::vec2(0.5f));
  EXPECT_EQ(rect.Size(), glm::vec2(100, 50));
}

// These run on a widget whose anchors meet at the centre, which is why a width of -10 is refused;
// with spread anchors it would be an inset. NAN needs a check of its own, as it compares false
// with every bound.
const BadRectCase kBadRectCases[] = {
    {"AnchorBelowZero", [](eng::UiRect& r) { return r.SetAnchors({-0.1f, 0}, {1, 1}); }, "must lie in 0..1"},
    {"AnchorAboveOne", [](eng::UiRect& r) { return r.SetAnchors({0, 0}, {1, 1.5f}); }, "must lie in 0..1"},
    {"AnchorsCrossed", [](eng::UiRect& r) { return r.SetAnchors({0.8f, 0}, {0.2f, 1}); }, "min <= max"},
    {"NegativeSizeAtMeetingAnchors", [](eng::UiRect& r) { return r.SetSize({-10, 50}); }, "negative where the anchors meet"},
    {"SizeNotANumber", [](eng::UiRect& r) { return r.SetSize({NAN, 50}); }, "not a number"},
};

INSTANTIATE_TEST_SUITE_P(UiCases, UiRectBadInput, ::testing::ValuesIn(kBadRectCases),
                         [](const ::testing::TestParamInfo<BadRectCase>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(UiRectConsistency, NegativeSizeIsAnInsetWhereAnchorsSpread) {
  eng::UiRect& rect = RectOf(Widget("Inset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  EXPECT_TRUE(rect.SetSize({-80, -2000}));  // taller inset than the canvas: the height collapses to 0
  // 1080 - 80 = 1000 wide; 1920 - 2000 = -80 is held at 0, without an error.
  EXPECT_EQ(rect.RectSize(), glm::vec2(1000, 0));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

}  // namespace
}  // namespace enginetest
