/*
 * Computes how readable each measured caption is from a shot's two pictures. A first pass gives
 * every pixel its owning caption; a second walks each measured box, collects a contrast ratio at
 * the glyph pixels and their neighbours, and sorts them for the worst and the median. Results
 * point into the shot's caption list, so the shot must outlive them unchanged.
 */
#include "caption_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace windowtest {
namespace {

// A pixel belongs to a glyph when the text moved a channel by more than this (of 255): well above
// the driver's rounding, well below the faintest antialiased edge that shows.
constexpr int kGlyphThreshold = 16;

glm::vec3 Unit(glm::ivec3 rPixel) { return glm::vec3(rPixel) / 255.0f; }


}  // namespace

float Luminance(glm::vec3 rColour) {
  // Undoes the sRGB curve, a straight line near black and a power above it, before weighting: a
  // grey of 0.5 becomes about 0.214. The weights add up to 1, so white gives 1.
  auto channel = [](float rC) { return rC <= 0.04045f ? rC / 12.92f : std::pow((rC + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * channel(rColour.r) + 0.7152f * channel(rColour.g) + 0.0722f * channel(rColour.b);
}

float ContrastRatio(glm::vec3 rA, glm::vec3 rB) {
  // The offset keeps the divisor above zero: white on black is 1.05 / 0.05 = 21, and equal colours
  // give 1 in either order.
  const float a = Luminance(rA) + 0.05f;
  const float b = Luminance(rB) + 0.05f;
  return std::max(a, b) / std::min(a, b);
}

std::vector<CaptionContrast> MeasureCaptions(const Shot& rShot) {
  std::vector<CaptionContrast> results;
  const Picture& shown = rShot.picture;
  const Picture& bare = rShot.bare;
  // Both pictures are read at the same coordinates below, so a missing or differently sized one
  // ends the measurement.
  if (shown.Empty() || bare.Empty() || shown.width != bare.width || shown.height != bare.height) return results;
  const int width = shown.width;
  const int height = shown.height;
  // Which caption each pixel belongs to: the last drawn whose box holds it.
  std::vector<int> owner(static_cast<size_t>(width) * static_cast<size_t>(height), -1);
  // Unmeasured captions claim pixels as well, or their glyphs would be counted for a measured
  // caption beneath them.
  for (size_t c = 0; c < rShot.captions.size(); ++c) {
    const Caption& caption = rShot.captions[c];
    for (int y = std::max(0, caption.min.y); y < std::min(height, caption.max.y); ++y) {
      for (int x = std::max(0, caption.min.x); x < std::min(width, caption.max.x); ++x) {
        owner[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = static_cast<int>(c);
      }
    }
  }
  auto isGlyph = [&](int rX, int rY) {
    const glm::ivec3 d = glm::abs(shown.At(rX, rY) - bare.At(rX, rY));
    return std::max({d.r, d.g, d.b}) > kGlyphThreshold;
  };
  for (size_t c = 0; c < rShot.captions.size(); ++c) {
    const Caption& caption = rShot.captions[c];
    if (!caption.measured) continue;
    CaptionContrast measured;
    measured.caption = &caption;
    std::vector<float> ratios;
    const int x0 = std::max(0, caption.min.x);
    const int y0 = std::max(0, caption.min.y);
    const int x1 = std::min(width, caption.max.x);
    const int y1 = std::min(height, caption.max.y);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        if (owner[at] != static_cast<int>(c) || caption.UnderCover(x, y)) continue;
        const bool glyph = isGlyph(x, y);
        measured.glyphPixels += glyph ? 1 : 0;
        // The glyph and the ring of background touching it: what the eye tells the letter from.
        bool near = glyph;
        for (int dy = -1; dy <= 1 && !near; ++dy) {
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            // The bounds are tested first, which keeps the owner index valid at the box's edges.
            near = nx >= x0 && ny >= y0 && nx < x1 && ny < y1 &&
                   owner[static_cast<size_t>(ny) * static_cast<size_t>(width) + static_cast<size_t>(nx)] == static_cast<int>(c) &&
                   isGlyph(nx, ny);
          }
        }
        if (!near) continue;
        const glm::vec3 under = Unit(bare.At(x, y));
        // Uses the caption's nominal colour, not the shown pixel, so antialiasing does not lower
        // the ratio. White at alpha 0.5 over black is a grey of 0.5, a ratio of about 5.3.
        const glm::vec3 ink = glm::vec3(caption.color) * caption.color.a + under * (1.0f - caption.color.a);
        ratios.push_back(ContrastRatio(ink, under));
      }
    }
    // Without ratios both figures stay at 21, so glyphPixels must be checked to tell an invisible
    // caption from a perfect one.
    if (!ratios.empty()) {
      std::sort(ratios.begin(), ratios.end());
      measured.worst = ratios.front();
      // With an even count this is the upper of the two middle values.
      measured.typical = ratios[ratios.size() / 2];
    }
    results.push_back(measured);
  }
  return results;
}

}  // namespace windowtest
