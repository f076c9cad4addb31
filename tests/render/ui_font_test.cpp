// The UI font's layout, with the system's sans font in a real GL context: a line wraps at the last
// space that fits and the next line starts at its first word, '\n' breaks a line, and one layout
// reused for a shorter text holds only that text.
#include "render_fixture.h"

#include "engine/render/ui_font.h"

namespace {

using rendertest::RendererTest;

class UiFontLayout : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    const std::filesystem::path file = eng::render::FindSystemSansFont(error);
    ASSERT_FALSE(file.empty()) << error;
    font = eng::render::UiFont::Load(file, error);
    ASSERT_NE(font, nullptr) << error;
  }
  void TearDown() override {
    font.reset();
    RendererTest::TearDown();
  }

  // The width of rText on one line.
  float Width(std::string_view rText) {
    eng::render::TextLayout single;
    EXPECT_TRUE(font->Layout(rText, 24.0f, 0.0f, single));
    return single.lines.empty() ? 0.0f : single.lines[0].width;
  }

  std::unique_ptr<eng::render::UiFont> font;
};

TEST_F(UiFontLayout, WrapsAtTheLastSpaceThatFitsAndReusedHoldsOnlyTheNewText) {
  eng::render::TextLayout layout;
  const float fits = Width("alpha beta") + 2.0f;
  ASSERT_TRUE(font->Layout("alpha beta gamma\ndelta", 24.0f, fits, layout));
  ASSERT_EQ(layout.lines.size(), 3u);
  const uint32_t letters[] = {9, 5, 5};  // "alphabeta", "gamma", "delta": spaces are not drawn
  uint32_t next = 0;
  for (size_t line = 0; line < 3; ++line) {
    EXPECT_EQ(layout.lines[line].firstQuad, next) << "line " << line;
    EXPECT_EQ(layout.lines[line].quadCount, letters[line]) << "line " << line;
    next += layout.lines[line].quadCount;
  }
  EXPECT_EQ(layout.quads.size(), next);
  EXPECT_NEAR(layout.lines[0].width, Width("alpha beta"), 0.01f);
  EXPECT_NEAR(layout.lines[1].width, Width("gamma"), 0.01f);
  // The wrapped word starts where a line starts, not where it stood on the line before.
  eng::render::TextLayout gamma;
  ASSERT_TRUE(font->Layout("gamma", 24.0f, 0.0f, gamma));
  EXPECT_NEAR(layout.quads[layout.lines[1].firstQuad].min.x, gamma.quads[0].min.x, 0.01f);
  EXPECT_NEAR(layout.quads[layout.lines[1].firstQuad + 4].max.x, gamma.quads[4].max.x, 0.01f);

  ASSERT_TRUE(font->Layout("hi", 24.0f, fits, layout));
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].quadCount, 2u);
  EXPECT_EQ(layout.quads.size(), 2u);
  EXPECT_NEAR(layout.lines[0].width, Width("hi"), 0.01f);
}

}  // namespace
