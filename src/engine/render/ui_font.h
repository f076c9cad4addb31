// The UI font: a TrueType file rasterised with stb_truetype into one glyph atlas (a one-channel GL
// texture) per pixel size, made on first use and kept. Lays a string out into lines of glyph quads in
// pixels: x from the line's start, y downwards from the baseline (as the font's tables measure it).
// A layout is one flat list of quads that its lines index into, so a layout reused for every text of
// every frame keeps its capacity and lays out without allocating once it has seen the longest text.
// Covers printable ASCII and Latin-1; other characters are drawn as '?'. Internal to the renderer;
// the GL context must be current for Layout (it may build a texture) and for destruction.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng::render {

struct GlyphQuad {
  glm::vec2 min{0.0f};  // top-left in pixels
  glm::vec2 max{0.0f};  // bottom-right
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
};

// The line's glyphs are quads [firstQuad, firstQuad + quadCount) of its layout.
struct TextLine {
  float width = 0.0f;
  uint32_t firstQuad = 0;
  uint32_t quadCount = 0;
};

struct TextLayout {
  GLuint texture = 0;
  float ascent = 0.0f;      // pixels above the baseline
  float lineHeight = 0.0f;  // baseline to baseline
  std::vector<GlyphQuad> quads;
  std::vector<TextLine> lines;
};

class UiFont {
 public:
  // nullptr, with rError naming the file and the reason, when it cannot be read or is no font.
  static std::unique_ptr<UiFont> Load(const std::filesystem::path& rFile, std::string& rError);
  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

  // Lays rText (UTF-8; '\n' breaks lines) out at an em of rPixelEm pixels, wrapping at spaces where a
  // line would be wider than rMaxWidth pixels (<= 0: no wrapping). Replaces what rOut held. False
  // when no atlas could be made.
  bool Layout(std::string_view rText, float rPixelEm, float rMaxWidth, TextLayout& rOut);

 private:
  struct Face;
  explicit UiFont(std::unique_ptr<Face> rFace);
  std::unique_ptr<Face> mFace;
};

// The system's sans font as fontconfig names it, or empty with rError saying why.
std::filesystem::path FindSystemSansFont(std::string& rError);

}  // namespace eng::render
