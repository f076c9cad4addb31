#include "engine/render/gl_program.h"

#include <vector>

namespace eng::render {
namespace {

constexpr const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
void main() {
  vec4 world = uModel * vec4(aPosition, 0.0, 1.0);
  gl_Position = vec4(world.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
  vLocal = aPosition;
}
)";

// Sprites are uploaded top row first, so v runs downwards in the texture: flip it here.
constexpr const char* kFragmentSource = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
uniform sampler2D uTexture;
uniform int uMode;
uniform vec2 uMaskCenter;
uniform float uMaskRadius;
out vec4 oColor;
void main() {
  if (uMode == 1) {
    float coverage = texture(uTexture, vUv).r;
    oColor = vec4(vColor.rgb, vColor.a * coverage);
  } else if (uMode == 2) {
    float distanceToCenter = length(vLocal - uMaskCenter);
    float edge = max(fwidth(distanceToCenter), 1e-4);
    float cover = smoothstep(uMaskRadius - edge, uMaskRadius + edge, distanceToCenter);
    oColor = vec4(vColor.rgb, vColor.a * cover);
  } else {
    oColor = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
  }
}
)";

GLuint Compile(GLenum rKind, const char* rSource, std::string& rError) {
  const GLuint shader = glCreateShader(rKind);
  glShaderSource(shader, 1, &rSource, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  rError = std::string(rKind == GL_VERTEX_SHADER ? "UI vertex shader: " : "UI fragment shader: ") + log.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

bool BuildUiProgram(UiProgram& rOut, std::string& rError) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource, rError);
  if (vertex == 0) return false;
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource, rError);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    rError = std::string("UI program link: ") + log.data();
    glDeleteProgram(program);
    return false;
  }
  rOut.program = program;
  rOut.model = glGetUniformLocation(program, "uModel");
  rOut.screen = glGetUniformLocation(program, "uScreen");
  rOut.mode = glGetUniformLocation(program, "uMode");
  rOut.texture = glGetUniformLocation(program, "uTexture");
  rOut.maskCenter = glGetUniformLocation(program, "uMaskCenter");
  rOut.maskRadius = glGetUniformLocation(program, "uMaskRadius");
  return true;
}

}  // namespace eng::render
