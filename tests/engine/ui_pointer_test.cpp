// The pointer system: hit-testing order, clicks on release over the same widget, drags reaching the
// scroll view, and the "over the UI" queries. Points are screen pixels, origin bottom-left.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_test_fixture.h"

namespace enginetest {
namespace {

using Journal = std::vector<std::string>;

// Logs the drag notifications it gets, with the pointer's x.
class DragRecorder : public eng::Component, public eng::UiDragListener {
 public:
  explicit DragRecorder(Journal& rJournal) : mJournal(rJournal) {}
  void OnUiDragBegin(const eng::UiPointerData& rData) override { Note("drag-begin", rData); }
  void OnUiDrag(const eng::UiPointerData& /*rData*/) override { ++drags; }
  void OnUiDragEnd(const eng::UiPointerData& rData) override { Note("drag-end", rData); }
  int drags = 0;

 protected:
  void Note(const char* rWhat, const eng::UiPointerData& rData) {
    mJournal.push_back(Owner().Name() + ":" + rWhat + "@" + std::to_string(static_cast<int>(rData.position.x)));
  }

 private:
  Journal& mJournal;
};

// And the press notifications too.
class PressRecorder final : public DragRecorder, public eng::UiPressListener {
 public:
  using DragRecorder::DragRecorder;
  void OnUiPointerDown(const eng::UiPointerData& rData) override { Note("down", rData); }
  void OnUiPointerUp(const eng::UiPointerData& rData) override { Note("up", rData); }
};

class UiPointer : public UiTest {
 protected:
  eng::SceneObject& Button(eng::SceneObject& rParent, const std::string& rName, glm::vec2 rLow, glm::vec2 rHigh) {
    eng::SceneObject& object = PixelBox(rParent, rName, rLow, rHigh);
    object.AddComponent<eng::UiImage>();
    object.AddComponent<eng::UiButton>().AddClickListener([this, rName] { clicks.push_back(rName); });
    return object;
  }
  eng::SceneObject& Button(const std::string& rName, glm::vec2 rLow, glm::vec2 rHigh) { return Button(*canvasObject, rName, rLow, rHigh); }

  Journal clicks;
  Journal events;
};

// --- hit-testing order ---

struct HitCase {
  const char* name;
  std::function<void(eng::SceneObject& rA, eng::SceneObject& rB)> setup;
  glm::vec2 tap;
  Journal expectedClicks;
  bool overUi;
};

void PrintTo(const HitCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class UiPointerHits : public UiPointer, public ::testing::WithParamInterface<HitCase> {};

TEST_P(UiPointerHits, ClickReachesTheTopMostCatchingButton) {
  // A and B overlap on x 200..300; B is the later sibling, so it is drawn on top. A has a label.
  eng::SceneObject& a = Button("A", {0, 0}, {300, 100});
  eng::SceneObject& b = Button("B", {200, 0}, {500, 100});
  eng::SceneObject& label = PixelBox(a, "Label", {0, 0}, {50, 50});  // inside A's own space
  label.AddComponent<eng::UiText>().SetText("PLAY");
  GetParam().setup(a, b);

  Frame();
  EXPECT_EQ(eng::IsPointOverUi(world, GetParam().tap), GetParam().overUi);
  Tap(GetParam().tap);
  EXPECT_EQ(clicks, GetParam().expectedClicks);
}

const auto kNoSetup = [](eng::SceneObject&, eng::SceneObject&) {};

const HitCase kHitCases[] = {
    {"LaterSiblingOnTop", kNoSetup, {250, 50}, {"B"}, true},
    {"OnlyUnderTheEarlierSibling", kNoSetup, {100, 50}, {"A"}, true},
    {"LabelClicksItsButton", kNoSetup, {20, 20}, {"A"}, true},
    {"NothingThere", kNoSetup, {600, 50}, {}, false},
    {"InactiveSiblingNeverCatches", [](eng::SceneObject&, eng::SceneObject& rB) { rB.SetActive(false); }, {250, 50}, {"A"}, true},
    {"RaycastTargetOff", [](eng::SceneObject&, eng::SceneObject& rB) { ComponentOf<eng::UiImage>(rB).SetRaycastTarget(false); }, {250, 50}, {"A"}, true},
    {"NonInteractableButtonBlocksWithoutClicking",
     [](eng::SceneObject&, eng::SceneObject& rB) { ComponentOf<eng::UiButton>(rB).SetInteractable(false); }, {250, 50}, {}, true},
    {"MovedToFirstSiblingGoesUnder", [](eng::SceneObject&, eng::SceneObject& rB) { rB.SetAsFirstSibling(); }, {250, 50}, {"A"}, true},
    {"ScaledToZeroIsNotHit", [](eng::SceneObject&, eng::SceneObject& rB) { rB.GetTransform().SetLocalScale({1, 0, 1}); }, {250, 50}, {"A"}, true},
    {"InactiveParentHidesTheLabel",
     [](eng::SceneObject& rA, eng::SceneObject&) { rA.SetActive(false); }, {20, 20}, {}, false},
};

INSTANTIATE_TEST_SUITE_P(UiCases, UiPointerHits, ::testing::ValuesIn(kHitCases),
                         [](const ::testing::TestParamInfo<HitCase>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(UiPointer, HigherSortOrderCanvasIsOnTop) {
  Button("A", {0, 0}, {300, 100});
  eng::SceneObject& overlay = world.CreateObject("Overlay", holder);
  auto& overlayCanvas = overlay.AddComponent<eng::UiCanvas>();
  Widget(overlay, "Blocker", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).AddComponent<eng::UiImage>();

  overlayCanvas.SetSortOrder(1);
  Tap({100, 50});
  EXPECT_TRUE(clicks.empty());
  overlayCanvas.SetSortOrder(-1);
  Tap({100, 50});
  EXPECT_EQ(clicks, Journal{"A"});
}

// --- clicks happen on release over the widget that took the down ---

TEST_F(UiPointer, ClickOnlyOnReleaseOverTheSameButton) {
  Button("A", {0, 0}, {100, 100});
  Button("B", {200, 0}, {300, 100});

  Pointer(eng::EPointerEvent::Down, {50, 50});
  Frame();
  EXPECT_TRUE(clicks.empty());  // nothing on the down
  Pointer(eng::EPointerEvent::Up, {250, 50});
  Frame();
  EXPECT_TRUE(clicks.empty());  // released over another button

  Pointer(eng::EPointerEvent::Down, {150, 50});  // between the buttons
  Frame();
  Pointer(eng::EPointerEvent::Up, {50, 50});
  Frame();
  EXPECT_TRUE(clicks.empty());  // released over A, but A never took the down

  Pointer(eng::EPointerEvent::Down, {50, 50});
  Pointer(eng::EPointerEvent::Move, {55, 52});  // a wobble under the drag threshold
  Frame();
  Pointer(eng::EPointerEvent::Move, {400, 52});  // away and back again
  Pointer(eng::EPointerEvent::Move, {52, 50});
  Pointer(eng::EPointerEvent::Up, {52, 50});
  Frame();
  EXPECT_EQ(clicks, Journal{"A"});
}

TEST_F(UiPointer, PressListenerGetsTheUpWhereverThePointerIsReleased) {
  eng::SceneObject& pad = PixelBox(*canvasObject, "Pad", {0, 0}, {100, 100});
  pad.AddComponent<eng::UiImage>();
  pad.AddComponent<PressRecorder>(events);
  Pointer(eng::EPointerEvent::Down, {50, 50});
  Frame();
  Pointer(eng::EPointerEvent::Up, {400, 300});
  Frame();
  EXPECT_EQ(events, (Journal{"Pad:down@50", "Pad:drag-begin@400", "Pad:up@400", "Pad:drag-end@400"}));
}

TEST_F(UiPointer, ButtonDestroyedBetweenDownAndUpIsNotClicked) {
  eng::SceneObject& a = Button("A", {0, 0}, {100, 100});
  Button("Under", {0, 0}, {100, 100}).SetAsFirstSibling();
  Pointer(eng::EPointerEvent::Down, {50, 50});
  Frame();
  world.Destroy(a);
  Frame();
  Pointer(eng::EPointerEvent::Up, {50, 50});
  Frame();
  EXPECT_TRUE(clicks.empty());  // "Under" did not take the down either
  Tap({50, 50});
  EXPECT_EQ(clicks, Journal{"Under"});
}

TEST_F(UiPointer, ToggleFlipsOnClickWhileInteractable) {
  eng::SceneObject& object = PixelBox(*canvasObject, "Sound", {0, 0}, {100, 100});
  object.AddComponent<eng::UiImage>();
  eng::SceneObject& mark = PixelBox(object, "Mark", {0, 0}, {10, 10});
  auto& toggle = object.AddComponent<eng::UiToggle>();
  toggle.SetMark(&mark);
  std::vector<bool> changes;
  toggle.AddChangeListener([&changes](bool rOn) { changes.push_back(rOn); });
  EXPECT_FALSE(mark.ActiveSelf());

  Tap({50, 50});
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_TRUE(mark.ActiveSelf());
  toggle.SetIsOn(false, false);  // silent
  toggle.SetInteractable(false);
  Tap({50, 50});
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_EQ(changes, std::vector<bool>{true});
}

// --- drags ---

class UiPointerScroll : public UiPointer {
 protected:
  // A viewport of 200 x 100 px (400 x 200 units) over a row of six 200-unit buttons: 1200 units of
  // content, 800 of travel.
  UiPointerScroll() {
    viewport = &PixelBox(*canvasObject, "Strip", {100, 400}, {300, 500});
    viewport->AddComponent<eng::UiImage>();
    scroll = &viewport->AddComponent<eng::UiScrollView>();
    recorder = &viewport->AddComponent<DragRecorder>(events);
    content = &Widget(*viewport, "Content", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {1200, 0}});
    content->AddComponent<eng::UiHorizontalLayout>();
    for (int i = 0; i < 6; ++i) {
      eng::SceneObject& item = Widget(*content, "Item" + std::to_string(i), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
      item.AddComponent<eng::UiImage>();
      item.AddComponent<eng::UiButton>().AddClickListener([this, i] { clicks.push_back("Item" + std::to_string(i)); });
    }
    scroll->SetContent(&RectOf(*content));
    Frame();
  }

  eng::SceneObject* viewport = nullptr;
  eng::SceneObject* content = nullptr;
  eng::UiScrollView* scroll = nullptr;
  DragRecorder* recorder = nullptr;
};

TEST_F(UiPointerScroll, DragBeginAndEndReachTheScrollViewAndMoveTheContent) {
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0.0f);
  Pointer(eng::EPointerEvent::Down, {150, 450});  // on Item0
  Frame();
  Pointer(eng::EPointerEvent::Move, {145, 450});  // under the threshold: no drag yet
  Frame();
  EXPECT_TRUE(events.empty());
  Pointer(eng::EPointerEvent::Move, {140, 450});
  Frame();
  EXPECT_TRUE(scroll->IsDragging());
  Pointer(eng::EPointerEvent::Move, {120, 450});
  Frame();
  Pointer(eng::EPointerEvent::Up, {100, 450});
  Frame();

  EXPECT_EQ(events, (Journal{"Strip:drag-begin@140", "Strip:drag-end@100"}));
  EXPECT_EQ(recorder->drags, 3);  // at 140, 120 and 100
  EXPECT_FALSE(scroll->IsDragging());
  // 40 px from where the drag began = 80 units of 800.
  EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.1f, 1e-5f);
  EXPECT_TRUE(clicks.empty());  // the drag took the press away from the item's button
}

TEST_F(UiPointerScroll, DraggingStopsAtTheEndsOfTheContent) {
  Pointer(eng::EPointerEvent::Down, {150, 450});
  Pointer(eng::EPointerEvent::Move, {170, 450});
  Frame();
  Pointer(eng::EPointerEvent::Move, {400, 450});  // a swipe right at the left end
  Pointer(eng::EPointerEvent::Up, {400, 450});
  Frame();
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0.0f);
  EXPECT_NEAR(RectOf(*content).ScreenBox().min.x, 100.0f, 1e-3f);
  EXPECT_EQ(events, (Journal{"Strip:drag-begin@170", "Strip:drag-end@400"}));

  scroll->SetHorizontalNormalizedPosition(1.0f);
  EXPECT_NEAR(RectOf(*content).ScreenBox().Max().x, 300.0f, 1e-3f);  // right edges meet
  scroll->SetHorizontalNormalizedPosition(7.0f);
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 1.0f);
}

TEST_F(UiPointerScroll, TapWithoutDragClicksTheItemAndContentOutsideTheViewportIsClipped) {
  Tap({150, 450});
  EXPECT_EQ(clicks, Journal{"Item0"});
  // Item2 lies at 300..400 px, right of the viewport: drawn nowhere, hit nowhere.
  EXPECT_FALSE(eng::IsPointOverUi(world, {350, 450}));
  Tap({350, 450});
  EXPECT_EQ(clicks, Journal{"Item0"});
  // Scrolled to the end, Item5 shows at 200..300 px.
  scroll->SetHorizontalNormalizedPosition(1.0f);
  Tap({250, 450});
  EXPECT_EQ(clicks, (Journal{"Item0", "Item5"}));
}

// --- "is this over the UI" ---

TEST_F(UiPointer, FirstTouchOverUi) {
  Button("A", {0, 0}, {100, 100});
  EXPECT_FALSE(eng::IsFirstTouchOverUi(world));  // no touches at all

  Pointer(eng::EPointerEvent::Down, {300, 300}, 1, true);
  Pointer(eng::EPointerEvent::Down, {50, 50}, 2, true);
  Frame();
  EXPECT_FALSE(eng::IsFirstTouchOverUi(world));  // the first finger is over the level
  EXPECT_TRUE(eng::IsPointerOverUi(world, 2));
  EXPECT_FALSE(eng::IsPointerOverUi(world, 1));

  Pointer(eng::EPointerEvent::Up, {300, 300}, 1, true);
  Frame();
  Frame();  // the ended touch is gone; finger 2 is the first now
  EXPECT_TRUE(eng::IsFirstTouchOverUi(world));
}

TEST_F(UiPointer, NoCanvasMeansNothingIsOverTheUi) {
  world.Destroy(*holder);
  Frame();
  ASSERT_NE(eng::UiPointerSystem::Of(world), nullptr);  // the World keeps its system
  EXPECT_EQ(eng::UiPointerSystem::Of(world)->CanvasCount(), 0);
  EXPECT_FALSE(eng::IsPointOverUi(world, {10, 10}));
}

}  // namespace
}  // namespace enginetest
