// Caption contrast measured from a shot's pixels: where a caption's glyphs are (the pixels its shot
// and the same frame without texts disagree on, inside the caption's box), and how far the caption's
// colour stands from what lies under each of them (the bare frame there) as the sRGB contrast ratio
// of the readability guidelines, 1 .. 21. Where boxes overlap, a pixel belongs to the caption drawn
// last (on top) whose box holds it: a drawer's captions over the level labels are the drawer's.
// Only the shot's measured captions are reported.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "screen_run.h"

namespace windowtest {

// The relative luminance of an sRGB colour (0..1 channels) and the contrast ratio of two.
float Luminance(glm::vec3 rColour);
float ContrastRatio(glm::vec3 rA, glm::vec3 rB);

struct CaptionContrast {
  const Caption* caption = nullptr;
  int glyphPixels = 0;   // pixels the caption changes
  float worst = 21.0f;   // the lowest ratio at a glyph pixel or a pixel touching one
  float typical = 21.0f; // the median
};

std::vector<CaptionContrast> MeasureCaptions(const Shot& rShot);

}  // namespace windowtest
