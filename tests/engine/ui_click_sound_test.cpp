// The click of pressable widgets: a pointer's click on an interactable button or toggle plays its
// `clickSound` once (traced as `sound {name}`), "Button" unless set; an empty name is silent; a
// disabled widget, a press that slides off before the release, and a click run from code are silent.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/trace.h"
#include "ui_test_fixture.h"

namespace enginetest {
namespace {

// Runs one pointer or code click per table row against a freshly built widget and checks two
// results: the sound names traced and the number of times the widget's own listener ran. The
// fixture gathers names from the trace stream while the test body builds the widget, drives the
// input and lets frames pass. Both results are compared at the end, so a silent click must still
// act when the row calls for it.
enum class EWidget { Button, Toggle };
enum class EHow { Tap, SlideOff, FromCode };

struct ClickCase {
  const char* name;
  EWidget widget;
  // An empty string is not the same as none: none skips SetClickSound and leaves the default in
  // place, while "" is passed to it.
  std::optional<std::string> sound;  // none: the default
  bool interactable;
  EHow how;
  std::vector<std::string> heard;
};

class ClickSound : public UiTest, public ::testing::WithParamInterface<ClickCase> {
 protected:
  ClickSound() {
    // The listener captures this, so the token must be kept and removed in the destructor;
    // otherwise a later trace event would write to a destroyed fixture.
    mToken = eng::Trace::AddListener([this](std::string_view rEvent, const nlohmann::json& rFields) {
      if (rEvent == "sound") heard.push_back(rFields["name"].get<std::string>());
    });
  }
  ~ClickSound() override { eng::Trace::RemoveListener(mToken); }

  std::vector<std::string> heard;

 private:
  int mToken = 0;
};

TEST_P(ClickSound, APointersClickSoundsOnce) {
  const ClickCase& c = GetParam();
  eng::SceneObject& object = PixelBox(*canvasObject, "Widget", {100, 100}, {300, 200});
  object.AddComponent<eng::UiImage>();
  int actions = 0;
  eng::UiButton* button = nullptr;
  eng::UiToggle* toggle = nullptr;
  if (c.widget == EWidget::Button) {
    button = &object.AddComponent<eng::UiButton>();
    button->AddClickListener([&actions] { ++actions; });
    if (c.sound) button->SetClickSound(*c.sound);
    button->SetInteractable(c.interactable);
  } else {
    toggle = &object.AddComponent<eng::UiToggle>();
    toggle->AddChangeListener([&actions](bool) { ++actions; });
    if (c.sound) toggle->SetClickSound(*c.sound);
    toggle->SetInteractable(c.interactable);
  }
  Frame();
  switch (c.how) {
    case EHow::Tap: Tap({200, 150}); break;
    // The press at (200, 150) lands on the widget and the release at (450, 600) is well outside
    // it, with a frame between them so that they arrive separately.
    case EHow::SlideOff:
      Pointer(eng::EPointerEvent::Down, {200, 150});
      Frame();
      Pointer(eng::EPointerEvent::Up, {450, 600});
      Frame();
      break;
    case EHow::FromCode:
      // Only a button is clicked here. A Toggle row with FromCode would get no input, yet the
      // check below would expect one action.
      if (button != nullptr) button->Click();
      Frame();
      break;
  }
  Frames(2);
  // Comparing the whole list also catches repeats: {"Button", "Button"} fails against {"Button"}.
  EXPECT_EQ(heard, c.heard);
  // The sound plays no part in this: ButtonSilent and ButtonFromCode hear nothing but still expect
  // one action, while ButtonSlidOff expects zero.
  const bool acted = c.interactable && c.how != EHow::SlideOff;
  EXPECT_EQ(actions, acted ? 1 : 0) << "the sound never replaces or repeats the click's own action";
}

// Each row's name becomes the test's suffix, so it must be unique and use only letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Ui, ClickSound,
    ::testing::Values(ClickCase{"ButtonDefault", EWidget::Button, std::nullopt, true, EHow::Tap, {"Button"}},
                      ClickCase{"ButtonNamed", EWidget::Button, "Coin", true, EHow::Tap, {"Coin"}},
                      ClickCase{"ButtonSilent", EWidget::Button, "", true, EHow::Tap, {}},
                      ClickCase{"ButtonDisabled", EWidget::Button, std::nullopt, false, EHow::Tap, {}},
                      ClickCase{"ButtonSlidOff", EWidget::Button, std::nullopt, true, EHow::SlideOff, {}},
                      ClickCase{"ButtonFromCode", EWidget::Button, std::nullopt, true, EHow::FromCode, {}},
                      ClickCase{"ToggleDefault", EWidget::Toggle, std::nullopt, true, EHow::Tap, {"Button"}},
                      ClickCase{"ToggleSilent", EWidget::Toggle, "", true, EHow::Tap, {}},
                      ClickCase{"ToggleDisabled", EWidget::Toggle, std::nullopt, false, EHow::Tap, {}}),
    [](const ::testing::TestParamInfo<ClickCase>& rInfo) { return std::string(rInfo.param.name); });

}  // namespace
}  // namespace enginetest
