// The renderer's GL programs of the 3D scene: lit meshes and sprites, shadow-map depth, and camera-
// facing particle quads (one instanced draw per particle system), plus the magenta program that stands
// in for any of them whose shader did not build on this driver. The lit and depth programs read each
// item's model matrix (and the lit one its normal matrix and base colour) from the frame's instance
// records (instance_texture.h), by instance number or by the slot of merged geometry
// (merged_meshes.h). Internal to the renderer.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace eng::render {

// Bits of uFlags in the lit program.
enum ELitFlag : int { kLitUnlit = 1, kLitCutout = 2, kLitReceiveShadows = 4, kLitShadows = 8, kLitSoftShadows = 16 };

// Where a call's items find their records: the records' texture unit, the first record of the call,
// and 1 when the slots come from the vertices (merged meshes) rather than the instance numbers.
struct RecordUniforms {
  GLint instances = -1, instanceBase = -1, slotFromVertex = -1;
};

struct LitProgram {
  GLuint program = 0;
  bool fallback = false;  // the magenta stand-in: only the matrices are set
  GLint viewProjection = -1, shadowMatrix = -1, normalOffset = -1;
  GLint flags = -1, cutoff = -1, specular = -1, texture = -1, shadowMap = -1;
  GLint lightDirection = -1, lightColor = -1, ambient = -1, cameraPosition = -1, shadowStrength = -1, shadowTexel = -1;
  RecordUniforms records;
};

struct DepthProgram {
  GLuint program = 0;
  GLint viewProjection = -1, cutout = -1, cutoff = -1, texture = -1, baseAlpha = -1;
  RecordUniforms records;
};

struct ParticleProgram {
  GLuint program = 0;
  bool fallback = false;
  GLint viewProjection = -1, right = -1, up = -1, baseColor = -1, texture = -1;
};

struct ScenePrograms {
  LitProgram lit;
  DepthProgram depth;
  ParticleProgram particles;
};

// Builds all three. A program that fails is logged (one error line naming it and the compiler's
// reason) and replaced by the magenta stand-in; false only when even that fails, and then the scene is
// not drawn.
bool BuildScenePrograms(ScenePrograms& rOut);
void DeleteScenePrograms(ScenePrograms& rPrograms);

// For tests of the failure path: builds the lit program from these sources instead (same rules; the
// instance records' functions come before the vertex body).
bool BuildLitProgram(LitProgram& rOut, const char* rVertexBody, const char* rFragmentBody);

}  // namespace eng::render
