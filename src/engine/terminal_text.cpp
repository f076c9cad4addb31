#include "engine/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace eng {
namespace {

void AppendEscaped(std::string& rOut, unsigned char rByte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", rByte);
  rOut += escaped;
}

// Length of the valid UTF-8 sequence at rText[rAt] (2 to 4), or 0 when the bytes there are not one.
// Overlong forms, surrogates and code points past U+10FFFF are not valid.
size_t Utf8SequenceAt(std::string_view rText, size_t rAt, uint32_t& rCodePoint) {
  const auto byte = [&](size_t rIndex) { return static_cast<unsigned char>(rText[rIndex]); };
  const unsigned char lead = byte(rAt);
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    rCodePoint = lead & 0x1fu;
    lowest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    rCodePoint = lead & 0x0fu;
    lowest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    rCodePoint = lead & 0x07u;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (rAt + length > rText.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(rAt + i);
    if ((next & 0xc0) != 0x80) return 0;
    rCodePoint = (rCodePoint << 6) | (next & 0x3fu);
  }
  if (rCodePoint < lowest || rCodePoint > 0x10ffff || (rCodePoint >= 0xd800 && rCodePoint <= 0xdfff)) return 0;
  return length;
}

}  // namespace

std::string EscapeForTerminal(std::string_view rText) {
  std::string out;
  out.reserve(rText.size());
  size_t i = 0;
  while (i < rText.size()) {
    const auto lead = static_cast<unsigned char>(rText[i]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7f) {
        AppendEscaped(out, lead);
      } else {
        out += static_cast<char>(lead);
      }
      ++i;
      continue;
    }
    uint32_t codePoint = 0;
    const size_t length = Utf8SequenceAt(rText, i, codePoint);
    if (length == 0 || codePoint <= 0x9f) {
      // A C1 control is escaped byte by byte, like any byte that is not part of a valid character.
      const size_t bytes = length == 0 ? 1 : length;
      for (size_t k = 0; k < bytes; ++k) AppendEscaped(out, static_cast<unsigned char>(rText[i + k]));
      i += bytes;
      continue;
    }
    out.append(rText.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace eng
