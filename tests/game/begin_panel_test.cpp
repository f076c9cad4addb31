// The begin panel over its shipped template: the day caption, the level progress bar across the
// blocks of 30 levels, the money counter, the settings drawer's timing and reversal, the toggles'
// stored settings, the start button before the shop is ready, and the store button.
#include <string>

#include <gtest/gtest.h>

#include "engine/tween/easing.h"
#include "engine/ui/ui.h"
#include "panel_test_fixture.h"
#include "screens/level_progress_bar.h"
#include "screens/view_begin_panel.h"
#include "ui_framework/ov_resources_templates.h"

namespace gametest {
namespace {

constexpr const char* kContent = "BeginPanel/SettingBtn/Content";
constexpr const char* kVibrate = "BeginPanel/SettingBtn/Content/BG/Vibrate";
constexpr const char* kSound = "BeginPanel/SettingBtn/Content/BG/Sound";
constexpr double kFrame = 1.0 / 60.0;

class BeginPanelTest : public PanelTest {
 protected:
  ViewBeginPanel* Open() { return OpenPanel<ViewBeginPanel>("BeginPanel"); }
  float DrawerHeight() { return Widget(kContent).GetTransform().LocalScale().y; }

  // Runs frames until the drawer stands still at rTarget; answers the game time that took, or -1
  // when the height ever moved away from the target on the way.
  double TimeToReach(float rTarget, int rMaxFrames = 60) {
    const double start = world.GetTime().time;
    float last = DrawerHeight();
    for (int i = 0; i < rMaxFrames && DrawerHeight() != rTarget; ++i) {
      Frame();
      const float now = DrawerHeight();
      if (std::abs(rTarget - now) > std::abs(rTarget - last)) return -1.0;
      last = now;
    }
    return DrawerHeight() == rTarget ? world.GetTime().time - start : -1.0;
  }
};

struct BlockCase {
  int savedLevel;
  const char* day;
  int inBlock;  // the saved level's position in its block of 30
};

class BeginPanelBlocks : public BeginPanelTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BeginPanelBlocks, DayCaptionFillAndItems) {
  const BlockCase c = GetParam();
  prefs.SetInt("GameLevel", c.savedLevel);
  ViewBeginPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  Frame();  // the bar draws when it first becomes active, before its first frame
  LevelProgressBar* bar = panel->mLevelProgressBar.Get();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->greenBar.Get(), nullptr);
  EXPECT_FLOAT_EQ(bar->greenBar->FillAmount(), static_cast<float>(c.inBlock) / 29.0f);

  ASSERT_EQ(bar->mAllLevelItems.size(), 30u);
  const eng::UiRect* green = eng::UiRect::Of(bar->greenBar->Owner());
  ASSERT_NE(green, nullptr);
  const eng::UiBox fillBox = green->ScreenBox();
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    LevelItem* item = bar->mAllLevelItems[static_cast<size_t>(i)].Get();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->levelText->Text(), std::to_string(c.savedLevel - c.inBlock + 1 + i));
    EXPECT_EQ(item->activeImage->Owner().ActiveSelf(), i <= c.inBlock);
    // The dots sit where the fill reaches on their level, so the lit dots end at the fill's edge.
    const float dotX = eng::UiRect::Of(item->Owner())->ScreenCenter().x;
    EXPECT_NEAR(dotX, fillBox.min.x + fillBox.size.x * static_cast<float>(i) / 29.0f, 0.5f);
  }

  EXPECT_TRUE(panel->mDay->Text().empty());  // nothing stale before the shop is ready
  panel->Ready();
  EXPECT_TRUE(panel->mStartPanel->ActiveSelf());
  EXPECT_EQ(panel->mDay->Text(), c.day);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, BeginPanelBlocks,
                         ::testing::Values(BlockCase{0, "Day 1", 0}, BlockCase{29, "Day 30", 29}, BlockCase{30, "Day 31", 0},
                                           BlockCase{32, "Day 33", 2}),
                         [](const ::testing::TestParamInfo<BlockCase>& rInfo) { return "Saved" + std::to_string(rInfo.param.savedLevel); });

TEST_F(BeginPanelTest, NegativeSavedLevelShowsTheFirstBlockAndSaysWhy) {
  prefs.SetInt("GameLevel", -3);
  ViewBeginPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  Frame();
  // The player data reads a damaged counter as 0 and says so once, for every screen that shows it.
  EXPECT_TRUE(log.Contains("GameData: the saved level counter 'GameLevel' is -3, below 0 (a damaged save); playing day 1",
                           eng::ELogLevel::Error));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_EQ(panel->mLevelProgressBar->greenBar->FillAmount(), 0.0f);
  EXPECT_EQ(panel->mLevelProgressBar->mAllLevelItems.front()->levelText->Text(), "1");
}

TEST_F(BeginPanelTest, MoneyCounterShowsTheSavedMoneyAtEachOpening) {
  prefs.SetInt("PlayerMoney", 345);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(WidgetComponent<eng::UiText>("BeginPanel/Money/Amount").Text(), "345");
  prefs.SetInt("PlayerMoney", 20);
  Controller().CloseAllView();
  Frame();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(WidgetComponent<eng::UiText>("BeginPanel/Money/Amount").Text(), "20");
}

TEST_F(BeginPanelTest, DrawerOpensAndClosesOverThreeTenthsOfASecond) {
  ViewBeginPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(DrawerHeight(), 0.0f);
  EXPECT_FALSE(panel->mSettingIsOpen);

  ASSERT_TRUE(Tap("BeginPanel/SettingBtn"));
  EXPECT_TRUE(panel->mSettingIsOpen);
  // The click frame already moved the tween by one frame.
  EXPECT_NEAR(TimeToReach(1.0f) + kFrame, ViewBeginPanel::kSettingTweenSeconds, kFrame + 1e-6);
  EXPECT_FALSE(panel->mSettingTweener.IsRunning());

  ASSERT_TRUE(Tap("BeginPanel/SettingBtn"));
  EXPECT_FALSE(panel->mSettingIsOpen);
  EXPECT_NEAR(TimeToReach(0.0f) + kFrame, ViewBeginPanel::kSettingTweenSeconds, kFrame + 1e-6);
}

TEST_F(BeginPanelTest, SecondQuickPressShrinksTheDrawerFromItsCurrentHeight) {
  ViewBeginPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Tap("BeginPanel/SettingBtn"));
  Frames(5);
  const eng::SceneObject& button = Widget("BeginPanel/SettingBtn");
  const glm::vec2 centre = eng::UiRect::Of(button)->ScreenCenter();
  driver.QueueTap(centre.x, world.ScreenSize().y - centre.y);
  Frame();  // the press goes down; the drawer is still opening
  const float height = DrawerHeight();
  const eng::TweenHandle opening = panel->mSettingTweener;
  ASSERT_TRUE(opening.IsRunning());
  ASSERT_GT(height, 0.2f);
  ASSERT_LT(height, 0.9f);
  Frame();  // the click: the opening tween dies where it stands and the drawer turns back
  EXPECT_FALSE(panel->mSettingIsOpen);
  EXPECT_FALSE(opening.IsRunning());  // no opening tween left to pull the drawer up again
  EXPECT_TRUE(panel->mSettingTweener.IsRunning());
  const float afterClick = DrawerHeight();
  EXPECT_LT(afterClick, height);
  // One frame of an out-quad shrink from `height`: far from a jump to either end.
  EXPECT_NEAR(afterClick, height * (1.0f - eng::Ease(eng::EEase::OutQuad, static_cast<float>(kFrame / 0.3))), 1e-4f);
  EXPECT_NEAR(TimeToReach(0.0f) + kFrame, ViewBeginPanel::kSettingTweenSeconds, kFrame + 1e-6);
}

TEST_F(BeginPanelTest, TogglesShowTheStoredSettingsOnlyOnceTheSettingsButtonWasPressed) {
  prefs.SetInt("VibrateIsOn", 0);
  prefs.SetInt("SoundIsOn", 0);
  ASSERT_NE(Open(), nullptr);
  eng::UiToggle& vibrate = WidgetComponent<eng::UiToggle>(kVibrate);
  eng::UiToggle& sound = WidgetComponent<eng::UiToggle>(kSound);
  // Before the first press the template's look stands (hidden in the closed drawer, and unpressable).
  EXPECT_TRUE(vibrate.IsOn());
  EXPECT_FALSE(Tap(kVibrate));

  ASSERT_TRUE(Tap("BeginPanel/SettingBtn"));
  EXPECT_FALSE(vibrate.IsOn());
  EXPECT_FALSE(sound.IsOn());
  EXPECT_FALSE(Widget(std::string(kVibrate) + "/Switch/On").ActiveSelf());
  EXPECT_EQ(prefs.GetInt("VibrateIsOn", -1), 0);  // showing a setting does not store it

  RunSeconds(0.3);
  ASSERT_TRUE(Tap(kVibrate));
  EXPECT_TRUE(vibrate.IsOn());
  EXPECT_EQ(prefs.GetInt("VibrateIsOn", -1), 1);
  ASSERT_TRUE(Tap(kSound));
  EXPECT_EQ(prefs.GetInt("SoundIsOn", -1), 1);
}

TEST_F(BeginPanelTest, StartButtonIsReachableBeforeTheShopIsReady) {
  ViewBeginPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->mStartPanel->ActiveInHierarchy());
  // No game manager here: the press reaches the handler, which says what is missing.
  ASSERT_TRUE(Tap("BeginPanel/StartPanel/StartBtn"));
  EXPECT_TRUE(log.Contains("BeginPanel: no game manager to start the level", eng::ELogLevel::Error));
}

// A store stand-in: the shop button only has to reach the store's table.
class StandInStore final : public OV_AbstractModule {};

constexpr const char* kStandInStore =
    R"({ "name": "StorePanel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
         "components": [{"type": "OV_ModuleConnector"}, {"type": "StandInStore"}] })";

TEST_F(BeginPanelTest, StoreButtonOpensTheStoreInPlaceOfTheShopScreen) {
  OV_RegisterModule<StandInStore>("StandInStore");
  UseAssets(AssembleAssets({"BeginPanel"}, {{"StorePanel", kStandInStore}}));
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Tap("BeginPanel/ShopBtn"));
  EXPECT_TRUE(IsViewOpen("StorePanel"));
  EXPECT_FALSE(IsViewOpen("BeginPanel"));
  Frame();
  EXPECT_EQ(FindWidget(world, "BeginPanel"), nullptr);
}

TEST_F(BeginPanelTest, StoreButtonWithoutAStoreComesBackToTheShopScreen) {
  UseAssets(AssembleAssets({"BeginPanel"}, {}));
  ViewBeginPanel* first = Open();
  ASSERT_NE(first, nullptr);
  const eng::Ref<ViewBeginPanel> firstRef = first;
  ASSERT_TRUE(Tap("BeginPanel/ShopBtn"));
  EXPECT_TRUE(log.Contains("UIConfig: panel 'StorePanel' has no template at UIPrefabs/StorePanel", eng::ELogLevel::Error));
  EXPECT_TRUE(IsViewOpen("BeginPanel"));
  EXPECT_FALSE(firstRef);  // a fresh shop screen, its start button working
  EXPECT_TRUE(Tap("BeginPanel/StartPanel/StartBtn"));
}

}  // namespace
}  // namespace gametest
