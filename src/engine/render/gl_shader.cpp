/*
 * Turns GLSL bodies into a linked program for desktop GL or GL ES. BuildProgram adds the header to
 * each body through ShaderText, compiles both stages with Compile, then links them. A failed
 * compile or link returns 0, leaves the driver's log in rError under the program's name, and
 * deletes the GL objects made so far. A GL context must be current on the calling thread.
 */
#include "engine/render/gl_shader.h"

#include <vector>

namespace eng::render {
namespace {

GLuint Compile(GLenum rKind, const std::string& rText, std::string_view rName, std::string& rError) {
  const GLuint shader = glCreateShader(rKind);
  const char* text = rText.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the terminating null. A length of 0 still gets one zeroed byte, so
  // log.data() reads as an empty string.
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  std::string message(log.data());
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  for (char& c : message) c = c == '\n' ? ' ' : c;
  rError = std::string(rName) + (rKind == GL_VERTEX_SHADER ? " vertex shader: " : " fragment shader: ") + message;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::string ShaderText(std::string_view rBody, EShaderDialect rDialect) {
  // The version directive must precede all other GLSL, so the header goes first. ES fragment
  // shaders have no default float precision, so the header sets one.
  std::string text = rDialect == EShaderDialect::Desktop ? "#version 330 core\n"
                                                         : "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
  text += rBody;
  return text;
}

GLuint BuildProgram(std::string_view rName, std::string_view rVertexBody, std::string_view rFragmentBody, std::string& rError,
                    EShaderDialect rDialect) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, ShaderText(rVertexBody, rDialect), rName, rError);
  if (vertex == 0) return 0;
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, ShaderText(rFragmentBody, rDialect), rName, rError);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // GL only flags an attached shader for deletion and frees it along with the program, so deleting
  // both here is right whether or not the link worked.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  rError = std::string(rName) + " program link: " + log.data();
  glDeleteProgram(program);
  return 0;
}

}  // namespace eng::render
