// The UI module: widgets laid out, hit and clicked without a window; a renderer only draws what this
// module computed (rects, image meshes, texts).
//   - A canvas (ui_canvas.h) is the root of a UI tree and maps canvas units to screen pixels; UI world
//     space is screen pixels, origin bottom-left, y up, like the input.
//   - Every widget object has a rect (ui_rect.h); widgets are components on it: image, text, button,
//     toggle, slider, scroll view, horizontal and grid layout groups.
//   - The pointer system (ui_pointer.h) dispatches down, up, click and drag events in frame step 1,
//     right after input, and answers "is this point over the UI".
// Objects own their widgets like any component; keep Ref<T> to widgets across frames. Everything runs
// on the main thread. Bad arguments are refused with an error line naming the object and the reason.
#pragma once

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_fields.h"
#include "engine/ui/ui_handlers.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"
#include "engine/ui/ui_tween.h"
