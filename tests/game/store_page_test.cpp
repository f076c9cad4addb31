// The store's skin page over the shipped templates and skin table: sub-pages, points and the row's
// width for 13 skins and for one sub-page; swipes by real drags and the glide; the random unlock's
// step counts, its timing and its last-highlighted rule under seeded random numbers; selection.
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/material.h"
#include "engine/ui/ui.h"
#include "game_flow/skin_data.h"
#include "panel_test_fixture.h"
#include "screens/store_scroll_page.h"
#include "screens/view_store_panel.h"

namespace gametest {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class StorePageTest : public PanelTest {
 protected:
  StoreScrollPage* OpenStore() {
    ViewStorePanel* store = OpenPanel<ViewStorePanel>("StorePanel");
    if (store == nullptr) return nullptr;
    RunSeconds(0.6);  // the board has slid in
    return store->mCurrentPage.Get();
  }

  // A skin table of rCount skins, 0 .. rCount - 1, in the test's own asset folder.
  void UseSkinCount(int rCount) {
    const std::filesystem::path folder = AssembleAssets({"StorePanel", "StoreScrollPage", "StoreSubPage",
                                                         "StoreRandomUnlockUiItem", "ShopPoint", "CoinRewardEffect"}, {});
    std::ofstream table(folder / "Data" / "SkinData.json");
    table << R"({ "name": "SkinData", "components": [{ "type": "SkinData", "mSkinDatas": [)";
    for (int i = 0; i < rCount; ++i) table << (i > 0 ? ", " : "") << R"({"index": )" << i << R"(, "color": "#3B5B8C"})";
    table << "] }] }";
    table.close();
    UseAssets(folder);
  }

  // A horizontal swipe across the middle of the strip, as a finger does it (screen pixels).
  void Swipe(float rDx) {
    const glm::vec2 centre = eng::UiRect::Of(Widget("StorePanel/Main/BG/StoreScrollPage"))->ScreenCenter();
    const float x = centre.x - 0.5f * rDx;
    const float y = world.ScreenSize().y - centre.y;
    driver.QueuePointer(eng::EPointerEvent::Down, x, y);
    Frame();
    for (int step = 1; step <= 4; ++step) {
      driver.QueuePointer(eng::EPointerEvent::Move, x + rDx * static_cast<float>(step) / 4.0f, y);
      Frame();
    }
    driver.QueuePointer(eng::EPointerEvent::Up, x + rDx, y);
    Frame();
  }

  // Which point shows as the current sub-page (its first child hidden); -1 when not exactly one.
  int LitPoint(const StoreScrollPage& rPage) {
    int lit = -1;
    const eng::SceneObject& points = *rPage.pointsParent.Get();
    for (int i = 0; i < points.ChildCount(); ++i) {
      if (!points.Child(i)->ActiveSelf()) continue;
      if (!points.Child(i)->Child(0)->ActiveSelf()) {
        if (lit >= 0) return -1;
        lit = i;
      }
    }
    return lit;
  }

  float ScrollPosition(const StoreScrollPage& rPage) { return rPage.scroll->HorizontalNormalizedPosition(); }

  // Runs the random unlock on the current sub-page to its end; answers how long it took.
  double RunRandom(StoreScrollPage& rPage) {
    const double start = world.GetTime().time;
    rPage.OnRandomBtnClick(150);
    while (rPage.inRandom && world.GetTime().time - start < 5.0) Frame();
    return world.GetTime().time - start;
  }
};

TEST_F(StorePageTest, ThirteenSkinsMakeThreeSubPagesWithPoints) {
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  const eng::SceneObject& row = page->group->Owner();
  ASSERT_EQ(row.ChildCount(), 3);
  EXPECT_EQ(row.Child(0)->ChildCount(), 6);
  EXPECT_EQ(row.Child(1)->ChildCount(), 6);
  EXPECT_EQ(row.Child(2)->ChildCount(), 1);
  EXPECT_EQ(page->subPageCount, 3);
  EXPECT_EQ(page->storeUiItems.size(), 13u);
  EXPECT_FLOAT_EQ(page->per, 0.5f);
  EXPECT_FLOAT_EQ(page->GetNeighbor(0), 0.0f);
  EXPECT_FLOAT_EQ(page->GetNeighbor(1), 0.5f);
  EXPECT_FLOAT_EQ(page->GetNeighbor(2), 1.0f);
  EXPECT_EQ(page->pointsParent->ChildCount(), 3);
  EXPECT_EQ(LitPoint(*page), 0);
  // Three sub-pages of 3 x 360 side by side; the viewport shows exactly one of them.
  EXPECT_FLOAT_EQ(page->pageWidth, 3240.0f);
  EXPECT_FLOAT_EQ(eng::UiRect::Of(row)->RectSize().x, 3240.0f);
  // Items in table order: skin 0 first, selected (the saved selection's default) and open.
  EXPECT_EQ(page->storeUiItems[0]->Data.Index, 0);
  EXPECT_TRUE(page->storeUiItems[0]->IsSelectShown());
  EXPECT_FALSE(page->storeUiItems[0]->maskObj->ActiveSelf());
  EXPECT_TRUE(page->storeUiItems[12]->maskObj->ActiveSelf());
  EXPECT_EQ(page->selectUiItem.Get(), page->storeUiItems[0].Get());
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(StorePageTest, SwipesTurnOneSubPageAndClampAtTheEnds) {
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  struct Turn {
    float dx;
    int index;
  };
  // Left swipes show the next sub-page; a left swipe on the last one, or a right one on the first,
  // changes nothing but still refreshes the points and the target.
  for (const Turn t : {Turn{-300, 1}, Turn{-300, 2}, Turn{-300, 2}, Turn{+300, 1}, Turn{+40, 0}, Turn{+300, 0}}) {
    Swipe(t.dx);
    EXPECT_EQ(page->GetCurrentPageIndex(), t.index) << t.dx;
    EXPECT_FLOAT_EQ(page->targetPos, 0.5f * static_cast<float>(t.index));
    EXPECT_EQ(LitPoint(*page), t.index);
    RunSeconds(0.5);
    EXPECT_NEAR(ScrollPosition(*page), page->targetPos, 2e-3f);
  }
}

TEST_F(StorePageTest, GlideCoversThirtyPercentOfWhatIsLeftEachFrame) {
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  Swipe(-300);
  ASSERT_FLOAT_EQ(page->targetPos, 0.5f);
  for (int i = 0; i < 6; ++i) {
    const float before = ScrollPosition(*page);
    Frame();
    EXPECT_NEAR(ScrollPosition(*page), before + 0.3f * (0.5f - before), 1e-4f) << "frame " << i;
  }
}

TEST_F(StorePageTest, OneSubPageNeverScrolls) {
  UseSkinCount(4);
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->subPageCount, 1);
  EXPECT_FLOAT_EQ(page->per, 0.0f);
  EXPECT_EQ(page->pointsParent->ChildCount(), 1);
  for (const float dx : {-300.0f, 300.0f, -300.0f}) {
    Swipe(dx);
    EXPECT_EQ(page->GetCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(page->targetPos, 0.0f);
    EXPECT_EQ(LitPoint(*page), 0);
    EXPECT_FLOAT_EQ(ScrollPosition(*page), 0.0f);
  }
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(StorePageTest, SinglelLockedSkinOpensAfterFourTenths) {
  for (int skin = 1; skin <= 5; ++skin) {
    if (skin != 3) prefs.SetInt("Skin" + std::to_string(skin), 1);
  }
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetCurPageLockAmount(), 1);
  const double took = RunRandom(*page);
  EXPECT_NEAR(took, 0.4, kFrame + 1e-6);
  EXPECT_EQ(page->RandomSteps(), 1);
  EXPECT_EQ(prefs.GetInt("Skin3"), 1);
  EXPECT_EQ(prefs.GetInt("CurSelectSkinIndex"), 3);
  EXPECT_EQ(page->selectUiItem->Data.Index, 3);
  EXPECT_FALSE(page->storeUiItems[3]->maskObj->ActiveSelf());
  EXPECT_TRUE(page->storeUiItems[3]->btn->Interactable());
  EXPECT_EQ(page->GetCurPageLockAmount(), 0);
}

// n locked skins on the sub-page: R = uniform(0 .. n-1) + (8 - n) n highlight steps cycling through
// them in page order; the last one highlighted is unlocked, saved and selected.
struct RandomCase {
  int subPage;
  int locked;  // how many of the sub-page's skins are locked, the first ones kept open
  int fewest;
};

class StoreRandomSteps : public StorePageTest, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(StoreRandomSteps, StepsAndTheLastHighlightedRule) {
  const RandomCase c = GetParam();
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    prefs.DeleteAll();
    const int first = c.subPage * 6;
    const int end = std::min(first + 6, 13);
    std::vector<int> lockedSkins;
    for (int skin = first; skin < end; ++skin) {
      const bool locked = skin - first >= (end - first) - c.locked && skin != 0;
      if (locked) {
        lockedSkins.push_back(skin);
      } else {
        prefs.SetInt("Skin" + std::to_string(skin), 1);
      }
    }
    ASSERT_EQ(static_cast<int>(lockedSkins.size()), c.locked);
    StoreScrollPage* page = OpenStore();
    ASSERT_NE(page, nullptr);
    page->perIndex = c.subPage;
    ASSERT_EQ(page->GetCurPageLockAmount(), c.locked);
    world.GetRandom().Seed(seed);
    // Track the highlight frame by frame: the last cell that carried it before the unlock.
    const double start = world.GetTime().time;
    page->OnRandomBtnClick(150);
    int lastHighlighted = -1;
    while (page->inRandom && world.GetTime().time - start < 5.0) {
      Frame();
      if (page->inRandom && page->selectUiItem) lastHighlighted = page->selectUiItem->Data.Index;
    }
    const int steps = page->RandomSteps();
    seen.insert(steps);
    EXPECT_GE(steps, c.fewest);
    EXPECT_LT(steps, c.fewest + c.locked);
    const int winner = lockedSkins[static_cast<size_t>((steps - 1) % c.locked)];
    EXPECT_EQ(page->selectUiItem->Data.Index, winner);
    if (lastHighlighted >= 0 && steps > 1) {
      // The unlock comes in the frame of the last step, so the last frame seen highlights either
      // the winner or the step before it.
      EXPECT_TRUE(lastHighlighted == winner || lastHighlighted == lockedSkins[static_cast<size_t>((steps - 2) % c.locked)]);
    }
    EXPECT_EQ(prefs.GetInt("Skin" + std::to_string(winner)), 1);
    EXPECT_EQ(prefs.GetInt("CurSelectSkinIndex"), winner);
    for (int skin : lockedSkins) {
      if (skin != winner) {
        EXPECT_EQ(prefs.GetInt("Skin" + std::to_string(skin), 0), 0) << skin;
      }
    }
    // (R - 1) / (2 sqrt R) seconds of waits; the first (zero) wait takes a frame, and the last step
    // runs in the first frame after its deadline (the waits between carry their leftover time).
    const double expected = (steps - 1) / (2.0 * std::sqrt(static_cast<double>(steps)));
    const double took = world.GetTime().time - start;
    EXPECT_GE(took, expected - 1e-6);
    EXPECT_LE(took, expected + 2 * kFrame + 1e-6);
    Controller().CloseAllView();
    Frame();
  }
  // Every step count of the range occurs over the seeds, and nothing outside it.
  EXPECT_EQ(static_cast<int>(seen.size()), c.locked);
}

INSTANTIATE_TEST_SUITE_P(Game, StoreRandomSteps,
                         ::testing::Values(RandomCase{0, 2, 12}, RandomCase{0, 3, 15}, RandomCase{0, 4, 16}, RandomCase{0, 5, 15},
                                           RandomCase{1, 6, 12}),
                         [](const ::testing::TestParamInfo<RandomCase>& rInfo) { return "Locked" + std::to_string(rInfo.param.locked); });

TEST_F(StorePageTest, PaidSkinIsSavedWhenTheHighlightStarts) {
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  world.GetRandom().Seed(5);
  page->OnRandomBtnClick(150);
  int saved = 0;
  for (int skin = 1; skin <= 5; ++skin) saved += prefs.GetInt("Skin" + std::to_string(skin), 0);
  EXPECT_EQ(saved, 1);  // the unlock the store charged for is the player's at once
  // Whatever ends the store now (a restart, the program stopped), the skin stays.
  Controller().CloseAllView();
  Frame();
  EXPECT_FALSE(FindWidget(world, "StorePanel"));
  saved = 0;
  for (int skin = 1; skin <= 5; ++skin) saved += prefs.GetInt("Skin" + std::to_string(skin), 0);
  EXPECT_EQ(saved, 1);
}

TEST_F(StorePageTest, SwipesWaitWhileTheHighlightRuns) {
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  page->OnRandomBtnClick(150);
  ASSERT_FALSE(page->CanControl());
  Swipe(-300);
  EXPECT_EQ(page->GetCurrentPageIndex(), 0);
  EXPECT_NEAR(ScrollPosition(*page), 0.0f, 1e-4f);  // the strip stood still under the finger
  while (page->inRandom) Frame();
  Swipe(-300);
  EXPECT_EQ(page->GetCurrentPageIndex(), 1);
}

TEST_F(StorePageTest, TappingAnOpenSkinSelectsItAndALockedOneDoesNothing) {
  prefs.SetInt("Skin2", 1);
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  Frame();
  // Cells are named after their skins, so a script reaches each by its path.
  const std::string cells = "StorePanel/Main/BG/StoreScrollPage/Group/SubPage0/";
  EXPECT_EQ(&Widget(cells + "Skin4").GetComponent<StoreUiItem>()->Data, &page->storeUiItems[4]->Data);
  ASSERT_TRUE(Tap(cells + "Skin4/Card"));
  EXPECT_EQ(prefs.GetInt("CurSelectSkinIndex", 0), 0);
  EXPECT_TRUE(page->storeUiItems[0]->IsSelectShown());
  ASSERT_TRUE(Tap(cells + "Skin2/Card"));
  EXPECT_EQ(prefs.GetInt("CurSelectSkinIndex"), 2);
  EXPECT_TRUE(page->storeUiItems[2]->IsSelectShown());
  EXPECT_FALSE(page->storeUiItems[0]->IsSelectShown());
  // What the selection changes in the game.
  const std::optional<SkinLook> look = SelectedSkinLook();
  ASSERT_TRUE(look.has_value());
  EXPECT_EQ(look->index, 2);
  ASSERT_NE(look->material, nullptr);
  EXPECT_EQ(look->material->name, "Materials/Covers/Linen");
  // A fresh store shows the saved selection.
  Controller().CloseAllView();
  Frame();
  page = OpenStore();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->selectUiItem->Data.Index, 2);
  EXPECT_TRUE(page->storeUiItems[2]->IsSelectShown());
  EXPECT_FALSE(page->storeUiItems[0]->IsSelectShown());
}

TEST_F(StorePageTest, TapDuringTheHighlightMovesTheFrameAndTheUnlockStillSelectsTheWinner) {
  prefs.SetInt("Skin1", 1);
  StoreScrollPage* page = OpenStore();
  ASSERT_NE(page, nullptr);
  world.GetRandom().Seed(11);
  page->OnRandomBtnClick(150);
  Frames(5);
  page->storeUiItems[1]->OnClick();  // the player taps an open skin meanwhile
  EXPECT_EQ(page->selectUiItem->Data.Index, 1);
  EXPECT_EQ(prefs.GetInt("CurSelectSkinIndex"), 1);
  while (page->inRandom) Frame();
  const int winner = page->selectUiItem->Data.Index;
  EXPECT_GE(winner, 2);
  EXPECT_EQ(prefs.GetInt("CurSelectSkinIndex"), winner);
  int frames = 0;
  for (const auto& item : page->storeUiItems) frames += item->IsSelectShown() ? 1 : 0;
  EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace gametest
