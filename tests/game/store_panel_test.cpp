// The store panel over its shipped template: the board's slides, the price rule of the random
// unlock, the add-money flights (also one landing after the store closed), and which presses wait
// while a random unlock runs or the board slides out.
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "panel_test_fixture.h"
#include "screens/money_reward_effect.h"
#include "screens/store_scroll_page.h"
#include "screens/view_begin_panel.h"
#include "screens/view_store_panel.h"

namespace gametest {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kFlight = 1.27;  // 20 coins: 0.3 + 19 * 0.03 + 0.4 s
constexpr const char* kRandom = "StorePanel/Main/BG/RandomUnlockBtn";
constexpr const char* kAddMoney = "StorePanel/Main/BG/AddMoneyRVBtn";
constexpr const char* kClose = "StorePanel/Main/CloseBtn";

class StorePanelTest : public PanelTest {
 protected:
  ViewStorePanel* Open(bool rWaitForTheBoard = true) {
    ViewStorePanel* store = OpenPanel<ViewStorePanel>("StorePanel");
    if (store != nullptr && rWaitForTheBoard) RunSeconds(0.55);
    return store;
  }
  float BoardY() { return eng::UiRect::Of(Widget("StorePanel/Main"))->AnchoredPosition().y; }
  std::string MoneyText() { return WidgetComponent<eng::UiText>("StorePanel/Money/AmountText").Text(); }
  int Effects() {
    int count = 0;
    for (const auto& child : canvasObject->Children()) count += child->GetComponent<MoneyRewardEffect>() != nullptr ? 1 : 0;
    return count;
  }
  int UnlockedOnFirstSubPage() {
    int count = 0;
    for (int skin = 1; skin <= 5; ++skin) count += prefs.GetInt("Skin" + std::to_string(skin), 0);
    return count;
  }
};

TEST_F(StorePanelTest, BoardSlidesInOverHalfASecondAndShowsTheMoney) {
  prefs.SetInt("PlayerMoney", 420);
  ASSERT_NE(Open(false), nullptr);
  EXPECT_EQ(BoardY(), -2000.0f);
  EXPECT_EQ(MoneyText(), "420");
  const double start = world.GetTime().time;
  while (BoardY() != 955.0f && world.GetTime().time - start < 2.0) Frame();
  EXPECT_NEAR(world.GetTime().time - start, 0.5, kFrame + 1e-6);
  // The captions read the price and the amount.
  EXPECT_EQ(WidgetComponent<eng::UiText>("StorePanel/Main/BG/RandomUnlockBtn/UnlockPriceText").Text(), "150");
  EXPECT_EQ(WidgetComponent<eng::UiText>("StorePanel/Main/BG/AddMoneyRVBtn/AddMoneyAmountText").Text(), "+150");
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

struct PriceCase {
  int money;
  bool charges;
};

class StorePrice : public StorePanelTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(StorePrice, RandomUnlockChargesOnlyWhatItCanFinish) {
  const PriceCase c = GetParam();
  prefs.SetInt("PlayerMoney", c.money);
  ViewStorePanel* store = Open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(Tap(kRandom));
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), c.charges ? c.money - 150 : c.money);
  EXPECT_EQ(MoneyText(), std::to_string(c.charges ? c.money - 150 : c.money));
  EXPECT_EQ(store->mCurrentPage->inRandom, c.charges);
  EXPECT_EQ(UnlockedOnFirstSubPage(), c.charges ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Game, StorePrice, ::testing::Values(PriceCase{149, false}, PriceCase{150, true}, PriceCase{0, false}, PriceCase{1000, true}),
                         [](const ::testing::TestParamInfo<PriceCase>& rInfo) { return "Money" + std::to_string(rInfo.param.money); });

TEST_F(StorePanelTest, NothingToUnlockOnThisSubPageChargesNothing) {
  prefs.SetInt("PlayerMoney", 500);
  for (int skin = 1; skin <= 5; ++skin) prefs.SetInt("Skin" + std::to_string(skin), 1);
  ViewStorePanel* store = Open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(Tap(kRandom));
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 500);  // sub-page 1 still has locked skins; this one has none
  EXPECT_FALSE(store->mCurrentPage->inRandom);
}

TEST_F(StorePanelTest, EveryAddMoneyPressPaysWhenItsOwnCoinsLand) {
  prefs.SetInt("PlayerMoney", 30);
  ASSERT_NE(Open(), nullptr);
  const double first = world.GetTime().time;
  ASSERT_TRUE(Tap(kAddMoney));
  Frames(18);
  ASSERT_TRUE(Tap(kAddMoney));
  EXPECT_EQ(Effects(), 2);
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 30);
  while (prefs.GetInt("PlayerMoney") == 30) Frame();
  EXPECT_NEAR(world.GetTime().time - first, kFlight + kFrame, kFrame + 1e-6);  // measured from before the tap's down frame
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 180);
  EXPECT_EQ(MoneyText(), "180");
  while (prefs.GetInt("PlayerMoney") == 180) Frame();
  EXPECT_NEAR(world.GetTime().time - first, kFlight + 22 * kFrame, kFrame + 1e-6);
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 330);
  EXPECT_EQ(MoneyText(), "330");
}

TEST_F(StorePanelTest, FlightLandingAfterTheStoreClosedStillPays) {
  prefs.SetInt("PlayerMoney", 0);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Tap(kAddMoney));
  ASSERT_TRUE(Tap(kClose));
  RunSeconds(0.6);
  ASSERT_FALSE(IsViewOpen("StorePanel"));
  ASSERT_TRUE(IsViewOpen("BeginPanel"));
  EXPECT_EQ(WidgetComponent<eng::UiText>("BeginPanel/Money/Amount").Text(), "0");
  RunSeconds(1.0);
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 150);
  // The shop screen that replaced the store shows the coins that just landed.
  EXPECT_EQ(WidgetComponent<eng::UiText>("BeginPanel/Money/Amount").Text(), "150");
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(StorePanelTest, CloseWaitsForTheRandomUnlockThenSlidesOutToTheBeginPanel) {
  prefs.SetInt("PlayerMoney", 300);
  ViewStorePanel* store = Open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(Tap(kRandom));
  ASSERT_TRUE(store->mCurrentPage->inRandom);
  ASSERT_TRUE(Tap(kClose));
  ASSERT_TRUE(Tap(kAddMoney));
  ASSERT_TRUE(Tap(kRandom));
  EXPECT_FALSE(store->IsClosing());
  EXPECT_EQ(BoardY(), 955.0f);
  EXPECT_EQ(Effects(), 0);
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 150);  // one unlock charged
  while (store->mCurrentPage->inRandom) Frame();
  ASSERT_TRUE(Tap(kClose));
  EXPECT_TRUE(store->IsClosing());
  const double start = world.GetTime().time - kFrame;  // the click frame moved the board already
  while (IsViewOpen("StorePanel") && world.GetTime().time - start < 2.0) Frame();
  EXPECT_NEAR(world.GetTime().time - start, 0.5, kFrame + 1e-6);
  EXPECT_TRUE(IsViewOpen("BeginPanel"));
  Frame();
  EXPECT_EQ(FindWidget(world, "StorePanel"), nullptr);
}

TEST_F(StorePanelTest, NoPressActsWhileTheBoardSlidesOut) {
  prefs.SetInt("PlayerMoney", 300);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Tap(kClose));
  Frames(3);
  // The board is leaving, its buttons still under the finger: an unlock started now could not end.
  ASSERT_TRUE(Tap(kRandom));
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 300);
  EXPECT_EQ(UnlockedOnFirstSubPage(), 0);
  RunSeconds(0.6);
  EXPECT_TRUE(IsViewOpen("BeginPanel"));
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 300);
}

// The begin panel's store button shows the picture of the selected skin; a skin bought in the store
// shows there on the way back.
TEST_F(StorePanelTest, BoughtSkinShowsOnTheStoreButton) {
  prefs.SetInt("PlayerMoney", 150);
  ASSERT_NE(OpenPanel<ViewBeginPanel>("BeginPanel"), nullptr);
  const eng::UiImage& owned = WidgetComponent<eng::UiImage>("BeginPanel/ShopBtn/Swatch");
  ASSERT_NE(owned.GetSprite(), nullptr);
  EXPECT_EQ(owned.GetSprite()->Path(), "Sprites/Skins/Baize");  // skin 0, the cover every player owns
  ASSERT_TRUE(Tap("BeginPanel/ShopBtn"));
  RunSeconds(0.6);
  ViewStorePanel* store = Controller().GetViewModule<ViewStorePanel>("StorePanel");
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(Tap(kRandom));
  while (store->mCurrentPage->inRandom) Frame();
  const int bought = prefs.GetInt("CurSelectSkinIndex");
  ASSERT_GE(bought, 1);
  const auto boughtIcon = store->mCurrentPage->storeUiItems[static_cast<size_t>(bought)]->mainImg->GetSprite();
  ASSERT_NE(boughtIcon, nullptr);
  ASSERT_TRUE(Tap(kClose));
  RunSeconds(0.6);
  ASSERT_TRUE(IsViewOpen("BeginPanel"));
  EXPECT_EQ(WidgetComponent<eng::UiImage>("BeginPanel/ShopBtn/Swatch").GetSprite(), boughtIcon);
}

}  // namespace
}  // namespace gametest
