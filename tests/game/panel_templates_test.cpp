// The shipped panel templates: each opens with every binding and click binding resolved, lies whole
// on portrait phone screens, has buttons a thumb can hit and texts that are readable and fit their
// boxes; plus the gaming panel's caption and the transition mask's material.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/ui_circle_mask.h"

#include "engine/ui/ui.h"
#include "game_flow/level_info.h"
#include "panel_backdrop.h"
#include "panel_test_fixture.h"
#include "screens/view_begin_panel.h"
#include "screens/view_gaming_panel.h"

namespace gametest {
namespace {

// Canvas units (the 1080 x 1920 reference): a fingertip is about 100 units on a phone.
constexpr float kMinTouchSide = 100.0f;
constexpr int kMinFontSize = 28;
// A rough average advance of the UI font's glyphs, in font sizes; enough to catch a caption that
// cannot fit its box.
constexpr float kGlyphWidth = 0.6f;

void WalkActive(const eng::SceneObject& rNode, const std::function<void(const eng::SceneObject&)>& rVisit) {
  if (!rNode.ActiveInHierarchy()) return;
  rVisit(rNode);
  for (const auto& child : rNode.Children()) WalkActive(*child, rVisit);
}

// A parameter is a table name, optionally with the look to show: "GameCompletePanel+Prize".
std::string TableOf(const std::string& rParam) { return rParam.substr(0, rParam.find('+')); }

// Whether rNode lies in a scroll view's content wholly outside its viewport: scrolled away, not shown.
bool ScrolledAway(const eng::SceneObject& rNode) {
  for (const eng::SceneObject* up = rNode.Parent(); up != nullptr; up = up->Parent()) {
    const eng::UiScrollView* view = up->GetComponent<eng::UiScrollView>();
    if (view == nullptr || view->Content() == nullptr || !rNode.IsDescendantOf(view->Content()->Owner())) continue;
    const eng::UiBox port = eng::UiRect::Of(*up)->ScreenBox();
    const eng::UiBox box = eng::UiRect::Of(rNode)->ScreenBox();
    return box.Max().x <= port.min.x || box.min.x >= port.Max().x || box.Max().y <= port.min.y || box.min.y >= port.Max().y;
  }
  return false;
}

class ShippedPanels : public PanelTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Opens the panel in its fullest look (the begin panel with its drawer open, the reward panel with
  // every part grown in, the store with its board in place).
  eng::SceneObject& OpenFull() {
    const std::string param = GetParam();
    const std::string table = TableOf(param);
    if (param == "GameCompletePanel+Prize") prefs.SetInt("PrizeProgressValue", 100);
    EXPECT_NE(Controller().OpenViewAndCloseOther(table, true), nullptr);
    if (table == "BeginPanel") {
      Controller().GetViewModule<ViewBeginPanel>(table)->OnSettingBtnClick();
      RunSeconds(0.35);
    } else if (table == "GameCompletePanel") {
      RunSeconds(3.2);
    } else if (table == "StorePanel") {
      RunSeconds(0.6);
    } else {
      Frame();
    }
    return Widget(table);
  }
};

TEST_P(ShippedPanels, OpensWithEveryBindingResolved) {
  ASSERT_NE(Controller().OpenViewAndCloseOther(TableOf(GetParam()), true), nullptr);
  Frame();
  EXPECT_TRUE(IsViewOpen(TableOf(GetParam())));
  for (const eng::LogLine& line : log.Lines()) {
    EXPECT_NE(line.level, eng::ELogLevel::Error) << line.message;
  }
}

TEST_P(ShippedPanels, LiesWholeOnPortraitScreens) {
  eng::SceneObject& panel = OpenFull();
  // 9:16, a taller 9:19.5 phone, and a full-HD one.
  for (const glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(540, 1170), glm::vec2(1080, 1920)}) {
    world.SetScreenSize(screen);
    canvasObject->GetComponent<eng::UiCanvas>()->Refresh();
    WalkActive(panel, [&](const eng::SceneObject& rNode) {
      if (rNode.GetComponent<eng::UiGraphic>() == nullptr || ScrolledAway(rNode)) return;
      const eng::UiBox box = eng::UiRect::Of(rNode)->ScreenBox();
      const glm::vec2 high = box.Max();
      EXPECT_TRUE(box.min.x >= -0.5f && box.min.y >= -0.5f && high.x <= screen.x + 0.5f && high.y <= screen.y + 0.5f)
          << rNode.Path() << " reaches from (" << box.min.x << ", " << box.min.y << ") to (" << high.x << ", " << high.y
          << ") on a " << screen.x << " x " << screen.y << " screen";
    });
  }
}

TEST_P(ShippedPanels, ButtonsFitAThumbAndTextsAreReadable) {
  eng::SceneObject& panel = OpenFull();
  WalkActive(panel, [&](const eng::SceneObject& rNode) {
    const eng::UiRect* rect = eng::UiRect::Of(rNode);
    if (rect == nullptr) return;
    const glm::vec2 size = rect->RectSize();
    if (rNode.GetComponent<eng::UiButton>() != nullptr || rNode.GetComponent<eng::UiToggle>() != nullptr) {
      EXPECT_GE(std::min(size.x, size.y), kMinTouchSide) << rNode.Path() << " is " << size.x << " x " << size.y;
    }
    if (const eng::UiText* text = rNode.GetComponent<eng::UiText>()) {
      EXPECT_GE(text->FontSize(), kMinFontSize) << rNode.Path();
      EXPECT_LE(static_cast<float>(text->FontSize()), size.y) << rNode.Path() << " is taller than its box";
      const float width = kGlyphWidth * static_cast<float>(text->FontSize() * static_cast<int>(text->Text().size()));
      EXPECT_LE(width, size.x) << rNode.Path() << ": \"" << text->Text() << "\" is wider than its box";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Game, ShippedPanels,
                         ::testing::Values("BeginPanel", "GamingPanel", "SwitchMaskPanel", "GameFailPanel", "PrizePanel",
                                           "GameCompletePanel", "GameCompletePanel+Prize", "StorePanel"),
                         [](const ::testing::TestParamInfo<const char*>& rInfo) {
                           std::string name(rInfo.param);
                           std::replace(name.begin(), name.end(), '+', '_');
                           return name;
                         });

// sRGB relative luminance of a colour, and the contrast ratio of two (1 .. 21).
float Luminance(glm::vec3 rColour) {
  auto channel = [](float rC) { return rC <= 0.04045f ? rC / 12.92f : std::pow((rC + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * channel(rColour.r) + 0.7152f * channel(rColour.g) + 0.0722f * channel(rColour.b);
}
float Contrast(glm::vec3 rA, glm::vec3 rB) {
  const float a = Luminance(rA) + 0.05f;
  const float b = Luminance(rB) + 0.05f;
  return std::max(a, b) / std::min(a, b);
}

struct TextContrast {
  float worst = 21.0f;
  int points = 0;  // where the letters are and nothing drawn later covers them
};

// The text against what the panels draw under its letters (panel_backdrop.h), over whatever the UI
// covers (the 3D shop: taken as black and as white, and the worse of the two counts).
TextContrast Measure(const std::vector<const eng::SceneObject*>& rOrder, const eng::SceneObject& rText) {
  const eng::UiText& text = *rText.GetComponent<eng::UiText>();
  const glm::vec4 ink = text.Color();
  TextContrast result;
  for (const glm::vec2 point : InkPoints(text)) {
    for (const glm::vec3 behind : {glm::vec3(0.0f), glm::vec3(1.0f)}) {
      const std::optional<glm::vec3> under = UnderText(rOrder, rText, point, behind);
      if (!under) continue;
      ++result.points;
      result.worst = std::min(result.worst, Contrast(glm::vec3(ink) * ink.a + *under * (1.0f - ink.a), *under));
    }
  }
  return result;
}

class ReadablePanels : public ShippedPanels {};

// Every text of every panel stands out from what lies under its letters by at least 4.5 : 1: its own
// background images and sprites, and the panel's backdrop. (The window's pictures measure the same
// from pixels: tests/window.)
TEST_P(ReadablePanels, TextsContrastWithWhatLiesUnderThem) {
  eng::SceneObject& panel = OpenFull();
  std::vector<const eng::SceneObject*> order;
  DrawingOrder(*canvasObject, order);
  int texts = 0;
  WalkActive(panel, [&](const eng::SceneObject& rNode) {
    const eng::UiText* text = rNode.GetComponent<eng::UiText>();
    if (text == nullptr || text->Text().empty() || ScrolledAway(rNode)) return;
    const eng::UiBox box = eng::UiRect::Of(rNode)->ScreenBox();
    if (box.size.x < 1.0f || box.size.y < 1.0f) return;  // scaled away: a part this look does not show
    const TextContrast measured = Measure(order, rNode);
    if (measured.points == 0) return;  // wholly under something drawn later (a label under the open drawer)
    ++texts;
    EXPECT_GE(measured.worst, 4.5f) << rNode.Path() << " \"" << text->Text() << "\"";
  });
  EXPECT_GE(texts, 1);
}

INSTANTIATE_TEST_SUITE_P(Game, ReadablePanels,
                         ::testing::Values("BeginPanel", "GamingPanel", "GameFailPanel", "PrizePanel", "GameCompletePanel",
                                           "GameCompletePanel+Prize", "StorePanel"),
                         [](const ::testing::TestParamInfo<const char*>& rInfo) {
                           std::string name(rInfo.param);
                           std::replace(name.begin(), name.end(), '+', '_');
                           return name;
                         });

using GamingPanelCaption = PanelTest;

// The caption names the one-based level and the card shows the outfit of the level's table row.
TEST_F(GamingPanelCaption, NamesTheOneBasedLevelAndShowsItsOutfit) {
  const std::shared_ptr<const AllLevelsInfo> table = AllLevelsInfo::Load();
  ASSERT_NE(table, nullptr);
  for (const auto& [saved, caption] : {std::pair{0, "Level 1"}, std::pair{29, "Level 30"}, std::pair{30, "Level 31"}}) {
    prefs.SetInt("GameLevel", saved);
    ASSERT_NE(OpenPanel<ViewGamingPanel>("GamingPanel"), nullptr);
    EXPECT_EQ(WidgetComponent<eng::UiText>("GamingPanel/Level/Text").Text(), caption);
    const std::shared_ptr<const eng::Sprite>& shown = WidgetComponent<eng::UiImage>("GamingPanel/Target/Image").GetSprite();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, table->Row(saved % 30)->targetSprite) << caption;
    Controller().CloseAllView();
    Frame();
  }
}

using SwitchMaskTemplate = PanelTest;

TEST_F(SwitchMaskTemplate, MaskCoversTheScreenWithTheCircleMaterial) {
  ASSERT_NE(Controller().OpenViewAndCloseOther("SwitchMaskPanel", true), nullptr);
  eng::UiImage& mask = WidgetComponent<eng::UiImage>("SwitchMaskPanel/Mask");
  EXPECT_EQ(mask.Material().Shader(), "UI/CircleMask");
  EXPECT_TRUE(mask.Material().GetVector("_Center").has_value());
  EXPECT_EQ(mask.Material().GetFloat("_Slider"), 1600.0f);
  EXPECT_TRUE(mask.RaycastTarget());  // no press reaches the game during a switch
  const eng::UiBox box = eng::UiRect::Of(mask.Owner())->ScreenBox();
  EXPECT_EQ(box.min, glm::vec2(0.0f));
  EXPECT_EQ(box.size, world.ScreenSize());
}

// The circle follows the panel's whole schedule on any screen shape: clear at its first and last
// frames, covered at the switch, and shrinking or growing by a steady share of the screen each step.
TEST_F(SwitchMaskTemplate, CircleIsClearAtBothEndsAndMovesSmoothlyOnAnyAspect) {
  for (const glm::vec2 screen : {glm::vec2(1080, 1920), glm::vec2(1920, 1080), glm::vec2(540, 960)}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    world.SetScreenSize(screen);
    ASSERT_NE(Controller().OpenViewAndCloseOther("SwitchMaskPanel", true, OV_ViewData("Data", std::function<void()>{}, std::function<void()>{})), nullptr);
    eng::UiImage& mask = WidgetComponent<eng::UiImage>("SwitchMaskPanel/Mask");
    const eng::UiRect& rect = *eng::UiRect::Of(mask.Owner());
    const eng::UiBox box = rect.LocalBox();
    const float farthest = 0.5f * glm::length(box.size);  // from the centre to a corner
    auto radius = [&] { return eng::CircleMaskRadius(mask.Material(), rect.LocalBox()); };
    EXPECT_GE(radius(), farthest);  // as the panel opens
    std::vector<float> radii;
    const eng::Ref<eng::UiImage> alive(&mask);
    // One entry per step of the panel's own (each step moves the slider).
    for (int frame = 0; frame < 200 && !alive.IsNone(); ++frame) {
      const float slider = *mask.Material().GetFloat("_Slider");
      Frame();
      if (!alive.IsNone() && *mask.Material().GetFloat("_Slider") != slider) radii.push_back(radius());
    }
    ASSERT_GE(radii.size(), 45u);
    EXPECT_GE(radii[0], farthest);   // step 1: the whole screen still clear
    EXPECT_LT(radii[19], 0.0f);      // step 20: covered, not even the centre shows
    EXPECT_GE(radii[44], farthest);  // step 45, the last shown: clear again
    for (size_t i = 1; i < 19; ++i) {
      EXPECT_LT(radii[i], radii[i - 1]);
      EXPECT_LE(radii[i - 1] - radii[i], 0.1f * farthest);  // no jump of more than a tenth
    }
    for (size_t i = 21; i < 45; ++i) {
      EXPECT_GE(radii[i], radii[i - 1]);
      EXPECT_LE(radii[i] - radii[i - 1], 0.1f * farthest);
    }
    Frame();
  }
}

}  // namespace
}  // namespace gametest
