// Building GL programs from one shader source for both GL dialects: sources are written without a
// version line, in the common subset of GLSL 3.30 core and GLSL ES 3.00 (explicit precision-safe
// types, `in`/`out`, no fixed-function names), and get "#version 330 core" here or, for a web build,
// "#version 300 es" with default precisions. Internal to the renderer; needs a current context.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <vector>

namespace eng::render {

enum class EShaderDialect { Desktop, Es };

// The dialect of the context this build draws into: WebGL 2 in the browser build, GL 3.3 core elsewhere.
#ifdef __EMSCRIPTEN__
inline constexpr EShaderDialect kContextDialect = EShaderDialect::Es;
#else
inline constexpr EShaderDialect kContextDialect = EShaderDialect::Desktop;
#endif

// The full text handed to the compiler: the version line (and precisions for ES), then rBody.
std::string ShaderText(std::string_view rBody, EShaderDialect rDialect);

// Compiles and links; 0 with rError ("<name> vertex shader: <compiler log>") on failure.
GLuint BuildProgram(std::string_view rName, std::string_view rVertexBody, std::string_view rFragmentBody, std::string& rError,
                    EShaderDialect rDialect = kContextDialect);

// Every shader source of the renderer (UI and scene), for checking that each builds in both dialects.
struct ShaderSource {
  std::string name;
  std::string vertex;
  std::string fragment;
};
std::vector<ShaderSource> AllShaderSources();

}  // namespace eng::render
