// The renderer's GL header for the browser build: the renderer includes <epoxy/gl.h> to reach
// OpenGL 3.3 core on the desktop; in the browser the same calls are WebGL 2 (OpenGL ES 3.0), which
// emscripten exposes through the standard GLES 3 header. Only the web build has this folder on its
// include path, so the renderer's sources stay the same for both. What WebGL 2 lacks of desktop GL is
// not declared here: a renderer change that needs it fails the web build instead of failing at run time.
#pragma once

#include <GLES3/gl3.h>
