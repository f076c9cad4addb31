// The game's screens as a player sees them in the window: a visit to the shop (the begin panel over
// the shop, its settings drawer, the store, a level with the gaming panel, the fail panel) and the end
// of a level (the reward panel offering the prize, the prize, the reward panel's multiplier). Every
// caption of each screen stands out from what lies under it by at least 4.5 : 1, measured from the
// pictures; the settings drawer hides what lies behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "caption_contrast.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/ui_manager.h"
#include "screen_run.h"
#include "ui_framework/ov_controller.h"

namespace windowtest {
namespace {

constexpr float kMinContrast = 4.5f;

std::string Describe(const CaptionContrast& rMeasured) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(2) << rMeasured.caption->path << " \"" << rMeasured.caption->text << "\": worst "
      << rMeasured.worst << ", median " << rMeasured.typical << " over " << rMeasured.glyphPixels << " glyph pixels";
  return out.str();
}

void ExpectReadable(const Shot& rShot) {
  SCOPED_TRACE(rShot.name);
  ASSERT_FALSE(rShot.picture.Empty());
  ASSERT_FALSE(rShot.bare.Empty());
  EXPECT_FALSE(rShot.captions.empty());
  for (const CaptionContrast& measured : MeasureCaptions(rShot)) {
    std::cout << rShot.name << ": " << Describe(measured) << "\n";
    if (measured.glyphPixels == 0) {
      EXPECT_TRUE(measured.caption->covered) << measured.caption->path << " shows nothing and nothing covers it";
      continue;
    }
    EXPECT_GE(measured.worst, kMinContrast) << Describe(measured);
  }
}

// Nothing behind the open settings drawer shows through it: inside its panel's face, the picture with
// every caption and the one without differ only in the drawer's own captions. The level labels lie
// under it in this shot, so a see-through drawer would show them.
void ExpectDrawerHidesWhatIsBehind(const Shot& rShot, const std::string& rDrawer) {
  SCOPED_TRACE(rShot.name);
  const auto found = rShot.boxes.find(rDrawer);
  ASSERT_NE(found, rShot.boxes.end());
  // The face lies inside the sprite's soft shadow: 30 of Sprites/UI/Panel's 220 pixels, one canvas
  // unit each, and the canvas is 1080 units wide; its edge is antialiased over a pixel or two.
  const int inset = static_cast<int>(std::ceil(30.0f * static_cast<float>(rShot.picture.width) / 1080.0f)) + 2;
  const glm::ivec2 low = found->second.first + inset;
  const glm::ivec2 high = found->second.second - inset;
  // Its corners are rounded, 44 of the sprite's pixels.
  const float radius = 44.0f * static_cast<float>(rShot.picture.width) / 1080.0f;
  const auto onFace = [&](int rX, int rY) {
    const float cx = std::clamp(static_cast<float>(rX), static_cast<float>(low.x) + radius, static_cast<float>(high.x) - radius);
    const float cy = std::clamp(static_cast<float>(rY), static_cast<float>(low.y) + radius, static_cast<float>(high.y) - radius);
    return std::hypot(static_cast<float>(rX) - cx, static_cast<float>(rY) - cy) <= radius;
  };
  // Letters reach a little past their boxes (descenders, antialiased edges).
  constexpr int kOverhang = 3;
  const std::string own = rDrawer.substr(0, rDrawer.rfind('/') + 1);
  int behind = 0;
  for (const Caption& caption : rShot.captions) {
    const bool under = caption.min.x < high.x && caption.max.x > low.x && caption.min.y < high.y && caption.max.y > low.y;
    behind += under && !caption.path.starts_with(own) ? 1 : 0;
  }
  EXPECT_GE(behind, 3) << "captions behind the drawer";
  int through = 0;
  for (int y = low.y; y < high.y; ++y) {
    for (int x = low.x; x < high.x; ++x) {
      if (!onFace(x, y)) continue;
      bool ownCaption = false;
      for (const Caption& caption : rShot.captions) {
        ownCaption = ownCaption || (caption.path.starts_with(own) && x >= caption.min.x - kOverhang &&
                                    y >= caption.min.y - kOverhang && x < caption.max.x + kOverhang &&
                                    y < caption.max.y + kOverhang);
      }
      const glm::ivec3 d = glm::abs(rShot.picture.At(x, y) - rShot.bare.At(x, y));
      through += !ownCaption && std::max({d.r, d.g, d.b}) > 2 ? 1 : 0;
    }
  }
  EXPECT_EQ(through, 0) << "pixels of the drawer's face where a caption behind it shows";
}

// The skin the shop visit has selected: the sky-blue ticking cover.
constexpr int kSkySkin = 8;
constexpr glm::ivec3 kSkyCover{0x86, 0xB9, 0xE0};

// The level's table shows the selected cover: along the bottom of the screen, where no roll lies,
// the picture is far nearer the cover's colour than the default green baize or the bare wooden top.
void ExpectTableIn(const Shot& rShot, glm::ivec3 rCover) {
  SCOPED_TRACE(rShot.name);
  glm::dvec3 sum(0.0);
  int count = 0;
  const int bottom = rShot.picture.height - 8;
  for (int y = bottom - rShot.picture.height / 16; y < bottom; ++y) {
    for (int x = 8; x < rShot.picture.width - 8; ++x, ++count) sum += glm::dvec3(rShot.picture.At(x, y));
  }
  const glm::dvec3 seen = sum / static_cast<double>(count);
  const auto distance = [&](glm::ivec3 rColour) { return glm::length(seen - glm::dvec3(rColour)); };
  const double cover = distance(rCover);
  std::cout << rShot.name << ": table (" << seen.r << ", " << seen.g << ", " << seen.b << "), " << cover << " from the cover\n";
  EXPECT_LT(cover * 2.0, distance({0x3F, 0x7D, 0x5C})) << "nearer the green baize of skin 0";
  EXPECT_LT(cover * 2.0, distance({0xA8, 0x7B, 0x55})) << "nearer the bare wooden top";
}

TEST(Screens, AShopVisitIsReadableEverywhere) {
  ScreenRun run;
  run.save = [] {
    GameData::SetCurGameLevel(5);
    GameData::SetPlayerMoney(260);
    GameData::UnlockSkin(kSkySkin);
    GameData::SetCurSelectSkinIndex(kSkySkin);
  };
  run.script = {
      "wait-until view_opened table=BeginPanel timeout 10",
      "wait 3",
      "screenshot Shop",
      "press-ui BeginPanel/SettingBtn",
      "wait 0.6",
      "screenshot Settings",
      "press-ui BeginPanel/SettingBtn",
      "wait 0.5",
      "press-ui BeginPanel/ShopBtn",
      "wait-until view_opened table=StorePanel timeout 5",
      "wait 1",
      "screenshot Store",
      "press-ui StorePanel/Main/CloseBtn",
      "wait-until view_opened table=BeginPanel timeout 5",
      "wait 0.5",
      "press-ui BeginPanel/StartPanel/StartBtn",
      "wait-until scene_loaded scene=6 timeout 10",
      "wait 1.5",
      "screenshot Gaming",
      "wait-until view_opened table=GameFailPanel timeout 10",
      "wait 3",
      "screenshot Fail",
  };
  run.panelsOf = {{"Shop", {"BeginPanel"}}, {"Settings", {"BeginPanel"}}, {"Store", {"StorePanel"}},
                  {"Gaming", {"GamingPanel"}}, {"Fail", {"GameFailPanel"}}};
  run.boxesOf = {{"Settings", {"BeginPanel/SettingBtn/Content/BG"}}};
  run.standIns = {{"scene_loaded", {{"scene", "6"}}, 2.5, [](eng::World&) {
                     UIManager::Instance()->OpenViewAndCloseOther("GameFailPanel", true);
                   }}};
  const ScreenRunResult result = RunOnScreen(run);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* name : {"Shop", "Settings", "Store", "Gaming", "Fail"}) {
    const Shot* shot = result.Find(name);
    ASSERT_NE(shot, nullptr) << name;
    ExpectReadable(*shot);
  }
  ExpectDrawerHidesWhatIsBehind(*result.Find("Settings"), "BeginPanel/SettingBtn/Content/BG");
  ExpectTableIn(*result.Find("Gaming"), kSkyCover);
}

TEST(Screens, TheEndOfALevelIsReadableEverywhere) {
  ScreenRun run;
  run.save = [] {
    GameData::SetCurGameLevel(7);
    GameData::SetPlayerMoney(90);
    GameData::SetPrizeProgressValue(75);  // this level fills the gauge: the prize is offered
  };
  run.script = {
      "wait-until view_opened table=BeginPanel timeout 10",
      "wait 2.5",
      "press-ui BeginPanel/StartPanel/StartBtn",
      "wait-until scene_loaded scene=8 timeout 10",
      "wait-until view_opened table=GameCompletePanel timeout 30",
      "wait 3.2",
      "screenshot PrizeOffer",
      "press-ui GameCompletePanel/OpenPrizeBtn",
      "wait-until view_opened table=PrizePanel timeout 5",
      "wait 1",
      "screenshot Prize",
      "press-ui PrizePanel/CollectBtn",
      "wait 3",
      "screenshot Reward",
  };
  run.panelsOf = {{"PrizeOffer", {"GameCompletePanel"}}, {"Prize", {"PrizePanel"}}, {"Reward", {"GameCompletePanel"}}};
  run.standIns = {{"scene_loaded", {{"scene", "8"}}, 1.0, [](eng::World&) { GameManager::Instance()->GameComplete(); }}};
  const ScreenRunResult result = RunOnScreen(run);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* name : {"PrizeOffer", "Prize", "Reward"}) {
    const Shot* shot = result.Find(name);
    ASSERT_NE(shot, nullptr) << name;
    ExpectReadable(*shot);
  }
}

}  // namespace
}  // namespace windowtest
