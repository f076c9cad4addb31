// The player's Sound setting and the game's audio: the saved setting applied when the game starts,
// every change applied at once (the begin panel's toggle included), and the start button's click
// heard only while sound is on.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game_flow/game_data.h"
#include "game_flow_fixture.h"
#include "panel_test_fixture.h"

namespace gametest {
namespace {

constexpr const char* kSoundToggle = "BeginPanel/SettingBtn/Content/BG/Sound";
constexpr const char* kStart = "BeginPanel/StartPanel/StartBtn";

class SoundSettingTest : public GameFlowTest {
 protected:
  bool Muted() { return eng::Audio::Of(world).Muted(); }
  ::testing::AssertionResult Tap(std::string_view rPath) { return TapWidget(world, driver, rPath); }
  void RunSeconds(double rSeconds) {
    const double end = world.GetTime().time + rSeconds;
    while (world.GetTime().time < end) Frame();
  }
};

struct SavedCase {
  const char* name;
  std::optional<int> saved;  // "SoundIsOn" before the game starts; none: a first start
  bool muted;
};

void PrintTo(const SavedCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class SoundSettingAtStart : public SoundSettingTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SoundSettingAtStart, TheSavedSettingHoldsFromTheFirstFrame) {
  if (GetParam().saved) prefs.SetInt("SoundIsOn", *GetParam().saved);
  gametest::RegisterGameTypes();
  testsupport::TempFolder data{"tailor-sound"};
  services = GameServices::Create(world, assets, prefs, data.Path());
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(Muted(), GetParam().muted);  // before any frame has run
  ASSERT_TRUE(services->Boot());
  ASSERT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
  EXPECT_EQ(Muted(), GetParam().muted);
  services.reset();  // before its data folder goes
}

INSTANTIATE_TEST_SUITE_P(Saves, SoundSettingAtStart,
                         ::testing::Values(SavedCase{"FirstStart", std::nullopt, false}, SavedCase{"On", 1, false},
                                           SavedCase{"Off", 0, true}, SavedCase{"DamagedValue", 7, true}),
                         [](const ::testing::TestParamInfo<SavedCase>& rInfo) { return std::string(rInfo.param.name); });

TEST_F(SoundSettingTest, AChangeIsAppliedInTheSameCall) {
  StartGame();
  ASSERT_FALSE(Muted());
  GameData::SetSoundIsOn(false);
  EXPECT_TRUE(Muted());
  GameData::SetSoundIsOn(true);
  EXPECT_FALSE(Muted());
}

TEST_F(SoundSettingTest, TheToggleMutesAtOnceAndTheStartClickIsThenSilent) {
  StartGame();
  ASSERT_TRUE(Tap("BeginPanel/SettingBtn"));
  RunSeconds(0.35);  // the drawer opens
  ASSERT_TRUE(Tap(kSoundToggle));
  EXPECT_EQ(prefs.GetInt("SoundIsOn", -1), 0);
  EXPECT_TRUE(Muted());
  ASSERT_TRUE(Tap("BeginPanel/SettingBtn"));
  RunSeconds(0.35);
  const int heard = Count("sound", "name", "Button");  // the drawer's own clicks before the mute
  ASSERT_TRUE(Tap(kStart));
  EXPECT_EQ(Count("click", "path", kStart), 1);
  EXPECT_EQ(Count("sound", "name", "Button"), heard);
  EXPECT_EQ(heard, 1) << "the drawer opening clicked; the mute and the drawer closing were silent";
}

TEST_F(SoundSettingTest, TheStartButtonClicksWhileSoundIsOn) {
  StartGame();
  ASSERT_TRUE(Tap(kStart));
  EXPECT_EQ(Count("sound", "name", "Button"), 1);
  EXPECT_EQ(Count("sound", "name", "Music/Loop"), 1);  // the loop, from start-up
  EXPECT_EQ(Count("sound"), 2);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

}  // namespace
}  // namespace gametest
