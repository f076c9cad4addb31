/*
 * Rejects font sizes below 1 with a logged error naming the owner, keeping the previous size.
 */
#include "engine/ui/ui_text.h"

#include "engine/log.h"
#include "engine/scene_object.h"

namespace eng {

bool UiText::SetFontSize(int rSize) {
  if (rSize < 1) {
    Log::Error("text '" + Owner().Path() + "': font size " + std::to_string(rSize) + " must be at least 1", &Owner());
    return false;
  }
  mFontSize = rSize;
  return true;
}

}  // namespace eng
