/*
 * Turns a TrueType font into glyph atlases and text into positioned quads. Loading reads the whole
 * file and keeps its bytes; the first layout at a given pixel size packs and uploads an atlas for
 * that size, and later layouts reuse it. Layout walks the text once, placing glyphs along a pen
 * position and moving the last word down when a line grows too wide. Finding the system's sans
 * font is separate, and yields a path that can be loaded.
 */
#include "engine/render/ui_font.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

// stb_truetype's code lives here, private to this file.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace eng::render {
namespace {

// The characters every atlas holds: printable ASCII, then printable Latin-1.
constexpr int kAsciiFirst = 32;
// 32 to 126, which leaves out the control codes from 127 to 159; the Latin-1 range then runs from
// 160 to 255.
constexpr int kAsciiCount = 95;
constexpr int kLatinFirst = 160;
constexpr int kLatinCount = 96;
constexpr int kMaxAtlasSide = 4096;

struct Atlas {
  GLuint texture = 0;
  int side = 0;
  float ascent = 0.0f;
  float lineHeight = 0.0f;
  std::vector<stbtt_packedchar> glyphs;  // ASCII range, then Latin-1 range
};

// The atlas slot of a code point, '?' for the ones the atlas does not hold.
int GlyphIndex(uint32_t rCode) {
  if (rCode >= kAsciiFirst && rCode < kAsciiFirst + kAsciiCount) return static_cast<int>(rCode) - kAsciiFirst;
  // For example U+00E9 (233) gives 95 + 233 - 160 = slot 168.
  if (rCode >= kLatinFirst && rCode < kLatinFirst + kLatinCount)
    return kAsciiCount + static_cast<int>(rCode) - kLatinFirst;
  return '?' - kAsciiFirst;
}

// Decodes one UTF-8 sequence at rText[rAt], advancing rAt; a malformed byte reads as U+FFFD.
uint32_t NextCodePoint(std::string_view rText, size_t& rAt) {
  const auto byte = [&](size_t rIndex) { return static_cast<uint8_t>(rText[rIndex]); };
  const uint8_t lead = byte(rAt);
  int extra = 0;
  uint32_t code = lead;
  if (lead >= 0xF0 && lead < 0xF8) {
    extra = 3;
    code = lead & 0x07u;
  } else if (lead >= 0xE0) {
    extra = 2;
    code = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    extra = 1;
    code = lead & 0x1Fu;
  } else if (lead >= 0x80) {
    ++rAt;
    return 0xFFFD;
  }
  ++rAt;
  for (int i = 0; i < extra; ++i) {
    // The byte that breaks the sequence is not consumed, so the next call reads it as a start of
    // its own and a cut-off character does not swallow the one after it.
    if (rAt >= rText.size() || (byte(rAt) & 0xC0u) != 0x80u) return 0xFFFD;
    // Each continuation byte adds six bits: C3 A9 starts with 3, then 3 * 64 + 41 = 233.
    code = (code << 6) | (byte(rAt) & 0x3Fu);
    ++rAt;
  }
  return code;
}

}  // namespace

// The parsed font info points into the bytes, so these must not change or move while it is in use.
struct UiFont::Face {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  // A map's elements stay put when others are added, so a pointer from AtlasFor remains good. An
  // entry with texture 0 records a size that failed.
  std::map<int, Atlas> atlases;  // by pixel em

  ~Face() {
    for (auto& [size, atlas] : atlases) glDeleteTextures(1, &atlas.texture);
  }

  const Atlas* AtlasFor(int rPixelEm) {
    if (auto found = atlases.find(rPixelEm); found != atlases.end()) return found->second.texture ? &found->second : nullptr;
    Atlas& atlas = atlases[rPixelEm];
    atlas.glyphs.resize(kAsciiCount + kLatinCount);
    std::vector<unsigned char> pixels;
    // Tries sides 256, 512, 1024, 2048 and 4096 until both ranges fit; each try starts from
    // cleared pixels and overwrites the glyph records.
    for (int side = 256; side <= kMaxAtlasSide && atlas.side == 0; side *= 2) {
      pixels.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
      stbtt_pack_context pack;
      // One pixel of padding keeps linear filtering from picking up a neighbouring glyph.
      if (!stbtt_PackBegin(&pack, pixels.data(), side, side, 0, 1, nullptr)) return nullptr;
      // The macro marks the size as an em size, not an ascent-to-descent height, so the glyphs
      // match the metrics scaled below.
      const float em = STBTT_POINT_SIZE(static_cast<float>(rPixelEm));
      const bool packed = stbtt_PackFontRange(&pack, bytes.data(), 0, em, kAsciiFirst, kAsciiCount, atlas.glyphs.data()) &&
                          stbtt_PackFontRange(&pack, bytes.data(), 0, em, kLatinFirst, kLatinCount,
                                              atlas.glyphs.data() + kAsciiCount);
      stbtt_PackEnd(&pack);
      if (packed) atlas.side = side;
    }
    if (atlas.side == 0) return nullptr;  // too big for any atlas: remembered as a failure
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(rPixelEm));
    atlas.ascent = static_cast<float>(ascent) * scale;
    // Descent is negative below the baseline, so subtracting it adds: ascent 1900, descent -500
    // and no gap at scale 0.01 give 24 pixels.
    atlas.lineHeight = static_cast<float>(ascent - descent + lineGap) * scale;
    glGenTextures(1, &atlas.texture);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.side, atlas.side, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &atlas;
  }
};

UiFont::UiFont(std::unique_ptr<Face> rFace) : mFace(std::move(rFace)) {}
UiFont::~UiFont() = default;

std::unique_ptr<UiFont> UiFont::Load(const std::filesystem::path& rFile, std::string& rError) {
  std::ifstream in(rFile, std::ios::binary);
  if (!in) {
    rError = rFile.string() + ": cannot open the font file";
    return nullptr;
  }
  auto face = std::make_unique<Face>();
  face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file is turned away here, before stb_truetype reads any header bytes.
  const int offset = face->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) {
    rError = rFile.string() + ": not a TrueType font stb_truetype can read";
    return nullptr;
  }
  return std::unique_ptr<UiFont>(new UiFont(std::move(face)));
}

// Sizes are rounded to whole pixels, at least 4, so 13.6 uses the atlas for 14. On failure rOut is
// left untouched. Glyph positions are relative to their own line's baseline, with y growing
// downwards; the line number is not worked into them.
bool UiFont::Layout(std::string_view rText, float rPixelEm, float rMaxWidth, TextLayout& rOut) {
  const int em = static_cast<int>(std::lround(rPixelEm));
  const Atlas* atlas = mFace->AtlasFor(em < 4 ? 4 : em);
  if (atlas == nullptr) return false;
  rOut.texture = atlas->texture;
  rOut.ascent = atlas->ascent;
  rOut.lineHeight = atlas->lineHeight;
  rOut.quads.clear();
  rOut.lines.clear();

  std::vector<GlyphQuad>& quads = rOut.quads;
  size_t lineStart = 0;  // the current line's first quad
  float x = 0.0f;
  // Where the current line may break: the quad count and the width before the last space, and the
  // pen after it.
  size_t breakQuads = 0;
  // Negative while the current line has no space to break at.
  float breakWidth = -1.0f;
  float resumeX = 0.0f;
  const auto endLine = [&](float rWidth, size_t rEnd) {
    rOut.lines.push_back({rWidth, static_cast<uint32_t>(lineStart), static_cast<uint32_t>(rEnd - lineStart)});
    lineStart = rEnd;
    breakWidth = -1.0f;
  };
  for (size_t at = 0; at < rText.size();) {
    const uint32_t code = NextCodePoint(rText, at);
    if (code == '\n') {
      endLine(x, quads.size());
      x = 0.0f;
      continue;
    }
    // Dropped, so CR LF ends one line, not two.
    if (code == '\r') continue;
    float y = 0.0f;
    const float before = x;
    stbtt_aligned_quad quad;
    stbtt_GetPackedQuad(atlas->glyphs.data(), atlas->side, atlas->side, GlyphIndex(code), &x, &y, &quad, 0);
    // A space gets no quad. U+00A0 is a different code and goes on as a glyph, so it offers no
    // break.
    if (code == ' ') {
      breakQuads = quads.size();
      breakWidth = before;
      resumeX = x;
      continue;
    }
    quads.push_back({{quad.x0, quad.y0}, {quad.x1, quad.y1}, {quad.s0, quad.t0}, {quad.s1, quad.t1}});
    // Tested only after a visible glyph, so trailing spaces cannot cause a wrap. A word with no
    // space before it on its line runs past the limit, and a limit of 0 or less turns wrapping
    // off.
    if (rMaxWidth > 0.0f && x > rMaxWidth && breakWidth >= 0.0f) {
      // The words after the last space start the next line.
      const size_t rest = breakQuads;
      endLine(breakWidth, rest);
      // With advances of 10 and a limit of 40, "aa bb" passes it at 50: the first line keeps two
      // quads and width 20, the two b quads move left by 30, and the pen goes on from 20.
      for (size_t moved = rest; moved < quads.size(); ++moved) {
        quads[moved].min.x -= resumeX;
        quads[moved].max.x -= resumeX;
      }
      x -= resumeX;
    }
  }
  // The last line is always written, so empty text still gives one line of width 0.
  endLine(x, quads.size());
  return true;
}

std::filesystem::path FindSystemSansFont(std::string& rError) {
  // A fixed command line: nothing from the game or the user reaches the shell.
  FILE* pipe = popen("fc-match -f '%{file}' sans", "r");
  if (pipe == nullptr) {
    rError = "cannot run fc-match to find the UI font";
    return {};
  }
  std::string file;
  char buffer[512];
  // Reads until the command closes its output. The format has no newline, so the text is the bare
  // path.
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) file.append(buffer, read);
  const int status = pclose(pipe);
  if (status != 0 || file.empty()) {
    rError = "fc-match found no sans font (exit status " + std::to_string(status) + ")";
    return {};
  }
  return file;
}

}  // namespace eng::render
