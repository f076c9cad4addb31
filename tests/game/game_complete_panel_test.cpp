// The reward panel over its shipped template: the bar's bands at their bounds, the entrance timeline
// of both paths, the bar's swing and its stop, the two rewards, every order of presses paying one
// reward and advancing the level once, a flight that lands after the panel is gone, and the prize.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game_flow/home_stage.h"
#include "panel_test_fixture.h"
#include "screens/money_reward_effect.h"
#include "screens/view_game_complete_panel.h"
#include "screens/view_prize_panel.h"

namespace gametest {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// The reward lands 0.3 + 19 * 0.03 + 0.4 s after the bonus press.
constexpr double kFlight = 1.27;

class CountingStage final : public eng::Component, public IHomeStage {
 public:
  void CallNextClient() override { ++calls; }
  int calls = 0;
};

class CompletePanelTest : public PanelTest {
 protected:
  CompletePanelTest() {
    stage = &world.CreateObject("Shop").AddComponent<CountingStage>();
    HomeStage::Register(*stage);
  }

  ViewGameCompletePanel* Open() {
    ViewGameCompletePanel* panel = OpenPanel<ViewGameCompletePanel>("GameCompletePanel");
    opened = world.GetTime().time;
    return panel;
  }
  float Scale(std::string_view rChild) {
    return Widget("GameCompletePanel/" + std::string(rChild)).GetTransform().LocalScale().x;
  }
  float Bar() { return WidgetComponent<eng::UiSlider>("GameCompletePanel/MultipleBar").Value(); }
  // Runs frames until rDone (at most 6 s); the game time since the panel opened.
  double OpenTimeWhen(const std::function<bool()>& rDone) {
    for (int i = 0; i < 360 && !rDone(); ++i) Frame();
    return world.GetTime().time - opened;
  }
  int CoinEffects() {
    int count = 0;
    for (const auto& child : canvasObject->Children()) count += child->GetComponent<MoneyRewardEffect>() != nullptr ? 1 : 0;
    return count;
  }

  CountingStage* stage = nullptr;
  double opened = 0.0;
};

TEST(CompletePanelBands, MultiplierAtEachBound) {
  struct Band {
    float value;
    int multiplier;
  };
  for (const Band b : {Band{0.0f, 2}, Band{0.2649f, 2}, Band{0.265f, 3}, Band{0.4299f, 3}, Band{0.43f, 8}, Band{0.5949f, 8},
                       Band{0.595f, 5}, Band{0.7999f, 5}, Band{0.8f, 3}, Band{1.0f, 3}}) {
    EXPECT_EQ(ViewGameCompletePanel::MultiplierAt(b.value), b.multiplier) << b.value;
  }
}

// The bands drawn on the bar are the bands the bar pays: each band image spans its values.
TEST_F(CompletePanelTest, DrawnBandsMatchThePaidBands) {
  ASSERT_NE(Open(), nullptr);
  const eng::SceneObject& bar = Widget("GameCompletePanel/MultipleBar");
  int bands = 0;
  for (const auto& child : bar.Children()) {
    const eng::UiText* label = child->Find("Text") != nullptr ? child->Find("Text")->GetComponent<eng::UiText>() : nullptr;
    if (label == nullptr || label->Text().empty() || label->Text()[0] != 'x') continue;
    ++bands;
    const eng::UiRect* rect = eng::UiRect::Of(*child);
    const float low = rect->AnchorMin().x;
    const float high = rect->AnchorMax().x;
    const int shown = std::stoi(label->Text().substr(1));
    EXPECT_EQ(ViewGameCompletePanel::MultiplierAt(low), shown) << child->Name();
    EXPECT_EQ(ViewGameCompletePanel::MultiplierAt(0.5f * (low + high)), shown) << child->Name();
    EXPECT_EQ(ViewGameCompletePanel::MultiplierAt(high - 1e-4f), shown) << child->Name();
  }
  EXPECT_EQ(bands, 5);
}

TEST_F(CompletePanelTest, MultiplierPathTimeline) {
  prefs.SetInt("PlayerMoney", 70);
  prefs.SetInt("PrizeProgressValue", 75);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(WidgetComponent<eng::UiText>("GameCompletePanel/Money/Amount").Text(), "70");
  EXPECT_FLOAT_EQ(WidgetComponent<eng::UiImage>("GameCompletePanel/Prize/LightBox").FillAmount(), 0.75f);
  EXPECT_EQ(WidgetComponent<eng::UiText>("GameCompletePanel/Prize/PercentText").Text(), "75%");
  for (const char* part : {"Win", "Prize", "MultipleBar", "MultipleRVBtn", "NextBtn", "OpenPrizeBtn", "GiveUpPrizeBtn"}) {
    EXPECT_EQ(Scale(part), 0.0f) << part;
  }
  // The banner and the money counter come down from above, back to where the template has them.
  EXPECT_EQ(eng::UiRect::Of(Widget("GameCompletePanel/BlueTop"))->AnchoredPosition().y, 460.0f);
  EXPECT_EQ(eng::UiRect::Of(Widget("GameCompletePanel/Money"))->AnchoredPosition().y, 160.0f);

  EXPECT_NEAR(OpenTimeWhen([&] { return Scale("Win") > 0.0f; }), 0.3, kFrame + 1e-6);
  EXPECT_EQ(eng::UiRect::Of(Widget("GameCompletePanel/BlueTop"))->AnchoredPosition().y, 0.0f);
  EXPECT_EQ(eng::UiRect::Of(Widget("GameCompletePanel/Money"))->AnchoredPosition().y, -110.0f);
  EXPECT_GT(Scale("Prize"), 0.0f);  // the gauge comes with the badge
  EXPECT_NEAR(OpenTimeWhen([&] { return Scale("MultipleBar") > 0.0f; }), 0.5, kFrame + 1e-6);
  EXPECT_GT(Scale("MultipleRVBtn"), 0.0f);
  EXPECT_EQ(Bar(), 0.0f);
  EXPECT_NEAR(OpenTimeWhen([&] { return Bar() > 0.0f; }), 0.8, kFrame + 1e-6);
  EXPECT_NEAR(OpenTimeWhen([&] { return Scale("NextBtn") > 0.0f; }), 2.8, kFrame + 1e-6);
  RunSeconds(0.4);
  for (const char* part : {"Win", "Prize", "MultipleBar", "MultipleRVBtn", "NextBtn"}) EXPECT_FLOAT_EQ(Scale(part), 1.0f) << part;
  EXPECT_FALSE(Widget("GameCompletePanel/OpenPrizeBtn").ActiveSelf());
  EXPECT_EQ(prefs.GetInt("PrizeProgressValue"), 75);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

struct PrizeCase {
  int saved;
  bool prizePath;
  int savedAfter;
};

class CompletePrizeProgress : public CompletePanelTest, public ::testing::WithParamInterface<PrizeCase> {};

TEST_P(CompletePrizeProgress, OneHundredTakesThePrizePathAndIsSavedAsZero) {
  const PrizeCase c = GetParam();
  prefs.SetInt("PrizeProgressValue", c.saved);
  ASSERT_NE(Open(), nullptr);
  RunSeconds(0.45);
  EXPECT_EQ(prefs.GetInt("PrizeProgressValue"), c.saved);  // read at 0.5 s
  const double open = OpenTimeWhen([&] { return Scale("OpenPrizeBtn") > 0.0f || Scale("MultipleBar") > 0.0f; });
  EXPECT_NEAR(open, 0.5, kFrame + 1e-6);
  EXPECT_EQ(prefs.GetInt("PrizeProgressValue"), c.savedAfter);
  EXPECT_EQ(Widget("GameCompletePanel/OpenPrizeBtn").ActiveSelf(), c.prizePath);
  EXPECT_EQ(Scale("MultipleBar") > 0.0f, !c.prizePath);
  if (c.prizePath) {
    EXPECT_NEAR(OpenTimeWhen([&] { return Scale("GiveUpPrizeBtn") > 0.0f; }), 2.5, kFrame + 1e-6);
    RunSeconds(1.0);
    EXPECT_EQ(Bar(), 0.0f);  // no swing until a prize choice is made
    EXPECT_EQ(Scale("MultipleRVBtn"), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Game, CompletePrizeProgress,
                         ::testing::Values(PrizeCase{100, true, 0}, PrizeCase{99, false, 99}, PrizeCase{0, false, 0},
                                           PrizeCase{130, true, 0}),
                         [](const ::testing::TestParamInfo<PrizeCase>& rInfo) { return "Saved" + std::to_string(rInfo.param.saved); });

TEST_F(CompletePanelTest, PressInTheFirstEightTenthsChangesNothing) {
  ViewGameCompletePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  RunSeconds(0.6);
  // A tap anywhere while nothing is pressable yet.
  driver.QueueTap(270.0f, 480.0f);
  Frames(2);
  EXPECT_FALSE(panel->mMultipleStart);
  EXPECT_FALSE(panel->RewardTaken());
  EXPECT_EQ(prefs.GetInt("PlayerMoney", 0), 0);
  // The bar still starts at 0.8 s and swings.
  EXPECT_NEAR(OpenTimeWhen([&] { return Bar() > 0.0f; }), 0.8, kFrame + 1e-6);
  EXPECT_TRUE(panel->mMultipleStart);
}

TEST_F(CompletePanelTest, SweepLastsOneOverTheSpeedAndSwingsBack) {
  UseAssets(AssembleAssets({}, {{"GameCompletePanel", [] {
                                   std::ifstream file(std::string(TAILOR_ASSETS_DIR) + "/UIPrefabs/GameCompletePanel.json");
                                   std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                                   const std::string from = "\"mMultipleSpeed\": 1";
                                   text.replace(text.find(from), from.size(), "\"mMultipleSpeed\": 2");
                                   return text;
                                 }()}}));
  ViewGameCompletePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->MultipleSpeed(), 2.0f);
  OpenTimeWhen([&] { return Bar() > 0.0f; });
  const double started = world.GetTime().time - kFrame;  // the first frame moved it already
  float highest = 0.0f;
  double topAt = 0.0;
  while (world.GetTime().time - started < 0.9) {
    Frame();
    if (Bar() > highest) {
      highest = Bar();
      topAt = world.GetTime().time - started;
    }
  }
  EXPECT_NEAR(topAt, 0.5, kFrame + 1e-6);
  EXPECT_NEAR(highest, 1.0f, 0.04f);
  EXPECT_LT(Bar(), 0.3f);  // on its way back down at 0.9 s
}

TEST_F(CompletePanelTest, NextPaysTwentyAndMovesOnAtOnce) {
  prefs.SetInt("PlayerMoney", 5);
  prefs.SetInt("GameLevel", 3);
  ASSERT_NE(Open(), nullptr);
  RunSeconds(3.2);
  ASSERT_TRUE(Tap("GameCompletePanel/NextBtn"));
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 25);
  EXPECT_EQ(prefs.GetInt("GameLevel"), 4);
  EXPECT_EQ(stage->calls, 1);
  EXPECT_FALSE(IsViewOpen("GameCompletePanel"));
  Frame();
  EXPECT_EQ(FindWidget(world, "GameCompletePanel"), nullptr);
  EXPECT_EQ(CoinEffects(), 0);
}

// The tap that presses the bonus stops the bar (on the down); the click (on the release) pays the
// stopped band at once, the coins fly, and only their landing advances the level and moves on.
TEST_F(CompletePanelTest, BonusPaysTheStoppedBandAndMovesOnWhenTheCoinsLand) {
  prefs.SetInt("GameLevel", 8);
  ViewGameCompletePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  OpenTimeWhen([&] { return Bar() > 0.46f; });  // inside the x8 band, 0.43 .. 0.595
  ASSERT_TRUE(Tap("GameCompletePanel/MultipleRVBtn"));
  const float stopped = Bar();
  EXPECT_GT(stopped, 0.43f);
  EXPECT_LT(stopped, 0.595f);
  EXPECT_FALSE(panel->mMultipleStart);
  EXPECT_TRUE(panel->mIsGetMultipleMoney);
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 160);
  EXPECT_EQ(WidgetComponent<eng::UiText>("GameCompletePanel/MultipleRVBtn/Text").Text(), "+160");
  EXPECT_EQ(prefs.GetInt("GameLevel"), 8);
  EXPECT_EQ(CoinEffects(), 1);
  const double pressed = world.GetTime().time;
  RunSeconds(0.5);
  EXPECT_EQ(Bar(), stopped);  // the needle stays where it was stopped while the coins fly
  while (prefs.GetInt("GameLevel") == 8 && world.GetTime().time - pressed < 3.0) Frame();
  EXPECT_NEAR(world.GetTime().time - pressed, kFlight, kFrame + 1e-6);
  EXPECT_EQ(prefs.GetInt("GameLevel"), 9);
  EXPECT_EQ(stage->calls, 1);
  EXPECT_FALSE(IsViewOpen("GameCompletePanel"));
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 160);
}

// One completion, one reward, one level, one next client, whatever is pressed in whatever order.
struct PressOrder {
  const char* name;
  std::vector<std::string> steps;  // "tap:Child", "call:Next", "call:Bonus", "frames:N"
  int money;
};

class CompletePressOrders : public CompletePanelTest, public ::testing::WithParamInterface<PressOrder> {};

TEST_P(CompletePressOrders, PayOneRewardAndAdvanceOnce) {
  const PressOrder c = GetParam();
  prefs.SetInt("GameLevel", 2);
  ViewGameCompletePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  const eng::Ref<ViewGameCompletePanel> ref = panel;
  RunSeconds(3.2);  // everything shown; the bar swings
  panel->mMultipleTweener.Kill();
  panel->mMultipleStart = false;
  WidgetComponent<eng::UiSlider>("GameCompletePanel/MultipleBar").SetValue(0.7f);  // the x5 band: 100
  int effects = 0;
  for (const std::string& step : c.steps) {
    const size_t colon = step.find(':');
    const std::string kind = step.substr(0, colon);
    const std::string what = step.substr(colon + 1);
    if (kind == "tap") {
      // A tap on a panel that has closed lands nowhere: that is the player's press doing nothing.
      if (IsViewOpen("GameCompletePanel")) {
        EXPECT_TRUE(Tap("GameCompletePanel/" + what)) << step;
      }
    } else if (kind == "call") {
      if (ViewGameCompletePanel* live = ref.Get()) {
        if (what == "Next") live->OnClickNextBtn();
        if (what == "Bonus") live->OnClickMultipleRVBtn();
      }
    } else {
      Frames(std::stoi(what));
    }
    effects = std::max(effects, CoinEffects());
  }
  RunSeconds(2.0);  // any flight lands
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), c.money);
  EXPECT_EQ(prefs.GetInt("GameLevel"), 3);
  EXPECT_EQ(stage->calls, 1);
  EXPECT_LE(effects, 1);
  EXPECT_EQ(effects == 1, c.money == 100);
  EXPECT_FALSE(IsViewOpen("GameCompletePanel"));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Game, CompletePressOrders,
    ::testing::Values(PressOrder{"NextThenBonus", {"tap:NextBtn", "tap:MultipleRVBtn"}, 20},
                      PressOrder{"BonusThenNextInFlight", {"tap:MultipleRVBtn", "frames:10", "tap:NextBtn"}, 100},
                      PressOrder{"BonusTwice", {"tap:MultipleRVBtn", "tap:MultipleRVBtn"}, 100},
                      PressOrder{"NextTwice", {"tap:NextBtn", "tap:NextBtn"}, 20},
                      PressOrder{"BonusAndNextSameFrame", {"call:Bonus", "call:Next"}, 100},
                      PressOrder{"NextAndBonusSameFrame", {"call:Next", "call:Bonus"}, 20},
                      PressOrder{"BonusNextBonusInFlight", {"tap:MultipleRVBtn", "tap:NextBtn", "tap:MultipleRVBtn", "call:Next"}, 100},
                      PressOrder{"NextAfterLanding", {"tap:MultipleRVBtn", "frames:90", "call:Next", "tap:NextBtn"}, 100}),
    [](const ::testing::TestParamInfo<PressOrder>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(CompletePanelTest, FlightLandingAfterThePanelIsGoneStillAdvancesOnce) {
  prefs.SetInt("GameLevel", 4);
  ASSERT_NE(Open(), nullptr);
  RunSeconds(3.2);
  ASSERT_TRUE(Tap("GameCompletePanel/MultipleRVBtn"));
  const int paid = prefs.GetInt("PlayerMoney");
  EXPECT_GT(paid, 0);
  Controller().CloseAllView();  // something else took the screen during the flight
  Frame();
  EXPECT_EQ(FindWidget(world, "GameCompletePanel"), nullptr);
  RunSeconds(2.0);
  EXPECT_EQ(prefs.GetInt("GameLevel"), 5);  // the paid completion still counts
  EXPECT_EQ(stage->calls, 0);               // whoever closed the panel leads on
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), paid);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(CompletePanelTest, OpeningThePrizeGrantsALockedSkinAndCollectBringsTheBar) {
  prefs.SetInt("PrizeProgressValue", 100);
  for (int skin = 1; skin <= 12; ++skin) {
    if (skin != 7) prefs.SetInt("Skin" + std::to_string(skin), 1);  // only skin 7 is left to win
  }
  ViewGameCompletePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  RunSeconds(0.9);
  ASSERT_TRUE(Tap("GameCompletePanel/OpenPrizeBtn"));
  ASSERT_TRUE(IsViewOpen("PrizePanel"));
  EXPECT_TRUE(IsViewOpen("GameCompletePanel"));  // the prize lies over it
  // Granted and saved the moment it shows.
  EXPECT_EQ(prefs.GetInt("Skin7"), 1);
  EXPECT_EQ(prefs.GetInt("CurSelectSkinIndex"), 7);
  EXPECT_EQ(WidgetComponent<eng::UiText>("PrizePanel/Card/Text").Text(), "New fabric: Coral!");
  const glm::vec4 gift = WidgetComponent<eng::UiImage>("PrizePanel/Card/Gift").Color();
  EXPECT_NEAR(gift.b, 0x5B / 255.0f, 1e-3f);  // Coral, #E5735B
  const eng::SceneObject& fabric = Widget("PrizePanel/Card/Fabric");
  EXPECT_TRUE(fabric.ActiveSelf());
  ASSERT_NE(fabric.GetComponent<eng::UiImage>()->GetSprite(), nullptr);
  EXPECT_EQ(fabric.GetComponent<eng::UiImage>()->GetSprite()->Path(), "Sprites/Skins/Coral");
  // A second press on the open-prize button cannot reach it under the prize; in code it does nothing.
  panel->OnClickOpenPrizeBtn();
  EXPECT_EQ(Controller().PoolSize(), 2);

  ASSERT_TRUE(Tap("PrizePanel/CollectBtn"));
  EXPECT_FALSE(IsViewOpen("PrizePanel"));
  EXPECT_FALSE(Widget("GameCompletePanel/OpenPrizeBtn").ActiveSelf());
  EXPECT_FALSE(Widget("GameCompletePanel/GiveUpPrizeBtn").ActiveSelf());
  EXPECT_EQ(WidgetComponent<eng::UiText>("GameCompletePanel/Prize/PercentText").Text(), "0%");
  const double collected = world.GetTime().time - kFrame;  // the click frame popped the bar already
  EXPECT_GT(Scale("MultipleBar"), 0.0f);
  EXPECT_GT(Scale("MultipleRVBtn"), 0.0f);
  while (Bar() == 0.0f && world.GetTime().time - collected < 2.0) Frame();
  EXPECT_NEAR(world.GetTime().time - collected, 0.3, kFrame + 1e-6);
  while (Scale("NextBtn") == 0.0f && world.GetTime().time - collected < 4.0) Frame();
  EXPECT_NEAR(world.GetTime().time - collected, 2.3, kFrame + 1e-6);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(CompletePanelTest, PrizeWithEverySkinOwnedPaysCoins) {
  prefs.SetInt("PrizeProgressValue", 100);
  prefs.SetInt("PlayerMoney", 10);
  for (int skin = 1; skin <= 12; ++skin) prefs.SetInt("Skin" + std::to_string(skin), 1);
  ASSERT_NE(Open(), nullptr);
  RunSeconds(0.9);
  ASSERT_TRUE(Tap("GameCompletePanel/OpenPrizeBtn"));
  EXPECT_EQ(prefs.GetInt("PlayerMoney"), 10 + ViewPrizePanel::kPrizeCoins);
  EXPECT_EQ(WidgetComponent<eng::UiText>("PrizePanel/Card/Text").Text(), "+150 coins!");
  EXPECT_FALSE(Widget("PrizePanel/Card/Fabric").ActiveSelf()) << "coins come without a fabric's picture";
  EXPECT_EQ(prefs.GetInt("CurSelectSkinIndex", 0), 0);
}

TEST_F(CompletePanelTest, GivingThePrizeUpBringsTheBarOnce) {
  prefs.SetInt("PrizeProgressValue", 100);
  ViewGameCompletePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  RunSeconds(2.9);
  ASSERT_TRUE(Tap("GameCompletePanel/GiveUpPrizeBtn"));
  EXPECT_FALSE(Widget("GameCompletePanel/OpenPrizeBtn").ActiveSelf());
  panel->OpenMultiplePartUI();  // a late collect from a prize panel changes nothing
  panel->OnClickOpenPrizeBtn();
  EXPECT_FALSE(IsViewOpen("PrizePanel"));
  RunSeconds(0.4);
  EXPECT_TRUE(panel->mMultipleStart);
  for (int skin = 1; skin <= 12; ++skin) EXPECT_EQ(prefs.GetInt("Skin" + std::to_string(skin), 0), 0);
}

}  // namespace
}  // namespace gametest
