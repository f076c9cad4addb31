// Shader sources of the 3D scene. Lighting runs in linear values: textures are sRGB textures (the GPU
// turns their texels linear), colours arrive linear from the CPU, and the result is written out as
// sRGB by the exact curve, so the framebuffer holds what the UI's authored colours hold too.
#include "engine/render/scene_programs.h"

#include "engine/log.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_shader.h"

namespace eng::render {
namespace {

// Both curves have a straight piece near black and a power piece above it; step picks the piece
// per channel. Linear 0.002 becomes 0.002 * 12.92 = 0.026, linear 0.5 becomes about 0.735. ToSrgb
// clamps first, so light sums above 1 saturate and pow gets no negative base.
constexpr const char* kSrgb = R"(
vec3 ToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 ToLinear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
)";

// Where a vertex finds its item's record (instance_texture.h): the call's first record plus the
// instance number, or plus the vertex's slot when the call draws merged meshes (merged_meshes.h).
constexpr const char* kInstanceRecords = R"(
layout(location = 4) in int aSlot;
uniform highp sampler2D uInstances;
uniform int uInstanceBase;
uniform int uSlotFromVertex;
int RecordIndex() { return uInstanceBase + (uSlotFromVertex != 0 ? aSlot : gl_InstanceID); }
vec4 Record(int rIndex, int rTexel) {
  return texelFetch(uInstances, ivec2((rIndex % 128) * 8 + rTexel, rIndex / 128), 0);
}
mat4 RecordModel(int rIndex) { return mat4(Record(rIndex, 0), Record(rIndex, 1), Record(rIndex, 2), Record(rIndex, 3)); }
)";

// Uses all eight texels of a record: 0 to 3 are the columns of the model matrix, 4 to 6 those of
// the normal matrix, 7 the base colour. Record 130 sits in row 1 (130 / 128) from texel 16 (2 * 8)
// on. The base colour travels with the vertex, not as a uniform, because one call may cover items
// of different colours. A zero normal gets no shadow offset, which avoids a division by zero.
constexpr const char* kLitVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
flat out vec4 vBaseColor;
void main() {
  int record = RecordIndex();
  mat4 model = RecordModel(record);
  mat3 normalMatrix = mat3(Record(record, 4).xyz, Record(record, 5).xyz, Record(record, 6).xyz);
  vBaseColor = Record(record, 7);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = normalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  // Looked up a little off the surface along its normal, so a surface never shadows itself.
  float normalLength = length(vNormal);
  vec3 offset = normalLength > 0.0 ? vNormal / normalLength * uNormalOffset : vec3(0.0);
  vShadow = uShadowMatrix * vec4(world.xyz + offset, 1.0);
  gl_Position = uViewProjection * world;
}
)";

// The numbers tested against uFlags are the ELitFlag bits and must change with them: 1 unlit, 2
// cutout, 4 and 8 together (12) for shadows, 16 for soft ones. So 12 takes one shadow tap, 28
// takes nine, and 8 alone takes none. The cutout test stands before the unlit return, so unlit
// cutouts get their holes too. Light is summed in linear values and turned to sRGB as the last
// step; the highlight is added outside the product with base.rgb, so the surface colour does not
// tint it.
constexpr const char* kLitFragmentBody = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
flat in vec4 vBaseColor;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform int uFlags;
uniform float uCutoff;
uniform float uSpecular;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
out vec4 oColor;

float Lit(vec3 rCoords) {
  return texture(uShadowMap, rCoords);
}

// 1 in full light, 0 in full shadow; outside the shadow box everything is lit.
float ShadowLight() {
  vec3 coords = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (coords.x <= 0.0 || coords.x >= 1.0 || coords.y <= 0.0 || coords.y >= 1.0 || coords.z >= 1.0) return 1.0;
  if ((uFlags & 16) == 0) return Lit(coords);
  // Soft edges: nine hardware-filtered taps a texel apart (each already blends four texels).
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) sum += Lit(coords + vec3(vec2(float(x), float(y)) * uShadowTexel, 0.0));
  }
  return sum / 9.0;
}

void main() {
  vec4 texel = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
  vec4 base = vBaseColor * texel * vec4(ToLinear(vColor.rgb), vColor.a);
  if ((uFlags & 2) != 0 && base.a < uCutoff) discard;
  if ((uFlags & 1) != 0) {
    oColor = vec4(ToSrgb(base.rgb), base.a);
    return;
  }
  vec3 normal = normalize(vNormal);
  if (!gl_FrontFacing) normal = -normal;  // the back of a double-sided sheet is lit as its own face
  vec3 toLight = -uLightDirection;
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float diffuse = max(dot(normal, toLight), 0.0);
  float light = 1.0;
  if ((uFlags & 12) == 12) light = mix(1.0, ShadowLight(), uShadowStrength);
  // A soft highlight and a faint rim: folds of cloth catch them and read as folds.
  vec3 halfway = normalize(toLight + toEye);
  float highlight = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), 24.0) * uSpecular : 0.0;
  float rim = pow(1.0 - max(dot(normal, toEye), 0.0), 3.0) * 0.25;
  vec3 color = base.rgb * (uAmbient * (1.0 + rim) + uLightColor * diffuse * light) + uLightColor * highlight * light;
  oColor = vec4(ToSrgb(color), base.a);
}
)";

// Position and UV keep the locations they have in the lit program, so the same vertex arrays serve
// both passes. Only the model matrix is read from the record; depth needs neither normals nor base
// colour.
constexpr const char* kDepthVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = uViewProjection * RecordModel(RecordIndex()) * vec4(aPosition, 1.0);
}
)";

// A discarded fragment leaves no depth, so light passes through the holes of a cutout: texture
// alpha 0.6 times base alpha 0.5 is 0.3, which a cutoff of 0.5 drops. With uCutout at 0 the
// texture has no effect, so opaque casters need none bound. The colour goes nowhere, as the shadow
// framebuffer has no draw buffer.
constexpr const char* kDepthFragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
uniform int uCutout;
uniform float uCutoff;
uniform float uBaseAlpha;
out vec4 oColor;
void main() {
  if (uCutout != 0 && texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)).a * uBaseAlpha < uCutoff) discard;
  oColor = vec4(1.0);
}
)";

// Each particle is one instance of a four-corner strip; the corners come from gl_VertexID.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 aCentreSize;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aRotation;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec2 corner = vec2((gl_VertexID & 1) != 0 ? 0.5 : -0.5, (gl_VertexID & 2) != 0 ? 0.5 : -0.5);
  float c = cos(aRotation);
  float s = sin(aRotation);
  vec2 turned = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y) * aCentreSize.w;
  vec3 world = aCentreSize.xyz + uRight * turned.x + uUp * turned.y;
  vUv = corner + 0.5;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Particles take no lighting. The particle's own colour is sRGB and is made linear here, while
// uBaseColor must arrive linear already; alpha is converted in neither.
constexpr const char* kParticleFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uBaseColor;
out vec4 oColor;
void main() {
  vec4 color = uBaseColor * vec4(ToLinear(vColor.rgb), vColor.a) * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
  oColor = vec4(ToSrgb(color.rgb), color.a);
}
)";

// The stand-in of a program that failed: every fragment magenta, so the fault shows where it is.
constexpr const char* kFallbackFragment = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// The helpers go in front because GLSL needs a function declared before its first use.
std::string WithSrgb(const char* rBody) { return std::string(kSrgb) + rBody; }
std::string WithRecords(const char* rBody) { return std::string(kInstanceRecords) + rBody; }

void LocateRecords(GLuint rProgram, RecordUniforms& rOut) {
  rOut.instances = glGetUniformLocation(rProgram, "uInstances");
  rOut.instanceBase = glGetUniformLocation(rProgram, "uInstanceBase");
  rOut.slotFromVertex = glGetUniformLocation(rProgram, "uSlotFromVertex");
}

void LocateLit(LitProgram& rOut) {
  const GLuint p = rOut.program;
  rOut.viewProjection = glGetUniformLocation(p, "uViewProjection");
  rOut.shadowMatrix = glGetUniformLocation(p, "uShadowMatrix");
  rOut.normalOffset = glGetUniformLocation(p, "uNormalOffset");
  rOut.flags = glGetUniformLocation(p, "uFlags");
  rOut.cutoff = glGetUniformLocation(p, "uCutoff");
  rOut.specular = glGetUniformLocation(p, "uSpecular");
  rOut.texture = glGetUniformLocation(p, "uTexture");
  rOut.shadowMap = glGetUniformLocation(p, "uShadowMap");
  rOut.lightDirection = glGetUniformLocation(p, "uLightDirection");
  rOut.lightColor = glGetUniformLocation(p, "uLightColor");
  rOut.ambient = glGetUniformLocation(p, "uAmbient");
  rOut.cameraPosition = glGetUniformLocation(p, "uCameraPosition");
  rOut.shadowStrength = glGetUniformLocation(p, "uShadowStrength");
  rOut.shadowTexel = glGetUniformLocation(p, "uShadowTexel");
  LocateRecords(p, rOut.records);
}

// A failed program: one error line, then the magenta stand-in with the same vertex stage.
GLuint BuildOrFallback(const char* rName, const std::string& rVertex, const std::string& rFragment, bool& rFallback) {
  std::string error;
  GLuint program = BuildProgram(rName, rVertex, rFragment, error);
  rFallback = false;
  if (program != 0) return program;
  Log::Error("renderer: " + error + "; drawn in magenta instead");
  rFallback = true;
  std::string fallbackError;
  program = BuildProgram(rName, rVertex, kFallbackFragment, fallbackError);
  if (program == 0) Log::Error("renderer: the magenta stand-in of " + std::string(rName) + " failed too: " + fallbackError);
  return program;
}

}  // namespace

// The sources are put together here just as the build functions below do it; a change to a
// program's pieces has to be made in both places.
std::vector<ShaderSource> AllShaderSources() {
  return {UiShaderSource(),
          {"scene lit", WithRecords(kLitVertexBody), WithSrgb(kLitFragmentBody)},
          {"shadow depth", WithRecords(kDepthVertexBody), kDepthFragment},
          {"particles", kParticleVertex, WithSrgb(kParticleFragmentBody)},
          {"magenta stand-in", WithRecords(kLitVertexBody), kFallbackFragment}};
}

bool BuildLitProgram(LitProgram& rOut, const char* rVertexBody, const char* rFragmentBody) {
  rOut.program = BuildOrFallback("scene lit", WithRecords(rVertexBody), WithSrgb(rFragmentBody), rOut.fallback);
  if (rOut.program == 0) return false;
  LocateLit(rOut);
  return true;
}

bool BuildScenePrograms(ScenePrograms& rOut) {
  if (!BuildLitProgram(rOut.lit, kLitVertexBody, kLitFragmentBody)) return false;
  bool depthFallback = false;
  rOut.depth.program = BuildOrFallback("shadow depth", WithRecords(kDepthVertexBody), kDepthFragment, depthFallback);
  if (rOut.depth.program == 0) return false;
  const GLuint depth = rOut.depth.program;
  rOut.depth.viewProjection = glGetUniformLocation(depth, "uViewProjection");
  rOut.depth.cutout = glGetUniformLocation(depth, "uCutout");
  rOut.depth.cutoff = glGetUniformLocation(depth, "uCutoff");
  rOut.depth.texture = glGetUniformLocation(depth, "uTexture");
  rOut.depth.baseAlpha = glGetUniformLocation(depth, "uBaseAlpha");
  LocateRecords(depth, rOut.depth.records);
  // No record uniforms here: a particle's data comes from per-instance vertex attributes.
  rOut.particles.program = BuildOrFallback("particles", kParticleVertex, WithSrgb(kParticleFragmentBody), rOut.particles.fallback);
  if (rOut.particles.program == 0) return false;
  const GLuint particles = rOut.particles.program;
  rOut.particles.viewProjection = glGetUniformLocation(particles, "uViewProjection");
  rOut.particles.right = glGetUniformLocation(particles, "uRight");
  rOut.particles.up = glGetUniformLocation(particles, "uUp");
  rOut.particles.baseColor = glGetUniformLocation(particles, "uBaseColor");
  rOut.particles.texture = glGetUniformLocation(particles, "uTexture");
  return true;
}

void DeleteScenePrograms(ScenePrograms& rPrograms) {
  // Goes through pointers so that the stored handles become 0, which makes a second call do
  // nothing.
  for (GLuint* program : {&rPrograms.lit.program, &rPrograms.depth.program, &rPrograms.particles.program}) {
    if (*program != 0) glDeleteProgram(*program);
    *program = 0;
  }
}

}  // namespace eng::render
