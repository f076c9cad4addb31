/*
 * Holds the GLSL bodies for UI quads and builds them into one program, whose uMode uniform picks
 * the fragment path. The bodies carry no version line, because BuildProgram puts the dialect's
 * header in front of them. BuildUiProgram then looks up each uniform location once and keeps it in
 * UiProgram.
 */
#include "engine/render/gl_program.h"

#include "engine/render/gl_shader.h"

namespace eng::render {
namespace {

// Dividing by uScreen maps pixels to clip space: with uScreen.x = 800, world x 0 gives -1, 400
// gives 0 and 800 gives 1. vLocal is taken before uModel, so the mask centre and radius are in the
// quad's own units.
constexpr const char* kVertexSource = R"(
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
constexpr const char* kFragmentSource = R"(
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

}  // namespace

ShaderSource UiShaderSource() { return {"UI", kVertexSource, kFragmentSource}; }

bool BuildUiProgram(UiProgram& rOut, std::string& rError) {
  const GLuint program = BuildProgram("UI", kVertexSource, kFragmentSource, rError);
  // rOut is untouched on failure, so the caller keeps its earlier values.
  if (program == 0) return false;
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
