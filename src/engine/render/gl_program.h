// The renderer's one GL program for UI quads: positions in a widget's rect space taken to screen
// pixels by a model matrix, a texture (RGBA sprite, or a one-channel glyph atlas read as coverage),
// vertex colours, and the circle-mask mode. Internal to the renderer.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace eng::render {

enum class EDrawMode : int { Sprite = 0, Glyphs = 1, CircleMask = 2 };

struct UiProgram {
  GLuint program = 0;
  GLint model = -1;
  GLint screen = -1;
  GLint mode = -1;
  GLint texture = -1;
  GLint maskCenter = -1;
  GLint maskRadius = -1;
};

// Builds the program; false with rError holding the compiler's or linker's log.
bool BuildUiProgram(UiProgram& rOut, std::string& rError);

struct ShaderSource;
ShaderSource UiShaderSource();

}  // namespace eng::render
