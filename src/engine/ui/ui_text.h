// A text widget: a string drawn inside its rect in a font of a size (canvas units per line), colour
// and nine-way alignment. The font is named (empty: the game's UI font, which the renderer finds);
// this layer does not shape glyphs, so a text catches the pointer over its whole rect.
#pragma once

#include <string>

#include "engine/ui/ui_align.h"
#include "engine/ui/ui_graphic.h"

namespace eng {

class UiText final : public UiGraphic {
 public:
  const std::string& Text() const { return mText; }
  void SetText(std::string rText) { mText = std::move(rText); }
  int FontSize() const { return mFontSize; }
  // At least 1; otherwise an error is logged and nothing changes.
  bool SetFontSize(int rSize);
  const std::string& Font() const { return mFont; }
  void SetFont(std::string rFont) { mFont = std::move(rFont); }
  EUiAlign Alignment() const { return mAlignment; }
  void SetAlignment(EUiAlign rAlign) { mAlignment = rAlign; }

 private:
  std::string mText;
  int mFontSize = 40;
  std::string mFont;
  EUiAlign mAlignment = EUiAlign::MiddleCenter;
};

}  // namespace eng
