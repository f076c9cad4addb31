// Registers the UI widgets with the component registry, so that asset documents can hold them:
//   an object's "rect" block   {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y], "pos": [x, y],
//                               "size": [w, h]}; every key optional (anchors and pivot 0.5, pos and size 0)
//   components "Canvas", "Image", "Text", "Button", "Toggle", "Slider", "ScrollView",
//              "HorizontalLayout", "GridLayout" (and "Rect", which the "rect" block adds)
// An image's drawing mode is its field "mode" (Simple, Sliced, Filled), as "type" names the component.
// And the sprite asset kind (.png files through the resources store's path rules). Field names and
// shapes are listed next to each registration in ui_fields.cpp. Bad values (anchors outside 0..1, a
// negative size where the anchors meet, an unknown field, a click binding to a handler that is not
// registered) fail the load with one line "file: JSON pointer: reason".
// Call once at start-up, after the component types that click bindings name registered their
// handlers or not (handlers are looked up at load time). Calling it again is harmless.
#pragma once

namespace eng {

void RegisterUiComponents();

}  // namespace eng
