// The per-instance data of the 3D scene's draws: for every item of the render frame (opaque items,
// then blended ones, then shadow casters, each list in its order) a record of its model matrix, normal
// matrix and linear base colour, sent once a frame as a float texture that the scene programs read by
// record index (texelFetch, exact). A call names the index of its first record; an instanced call adds
// the instance number to it, a call over merged meshes (merged_meshes.h) a per-vertex slot. Two
// textures take turns, so a frame's upload never waits for the draws of the frame before still
// reading the other one. Each keeps the largest size a frame needed. Internal to the renderer; needs
// the current context.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace eng {
struct RenderFrame;
}

namespace eng::render {

// The record layout the shaders read (scene_programs.cpp): eight RGBA texels a record, a fixed number
// of records a texture row.
constexpr int kRecordTexels = 8;
constexpr int kRecordsPerRow = 128;

struct InstanceRecord {
  glm::vec4 model[4];         // columns
  glm::vec4 normalMatrix[3];  // columns of the inverse transpose of the model's 3 x 3 part; w unused
  glm::vec4 baseColor;        // linear, alpha as authored
};
static_assert(sizeof(InstanceRecord) == kRecordTexels * sizeof(glm::vec4), "a record is eight RGBA float texels");

class InstanceTexture {
 public:
  InstanceTexture();
  ~InstanceTexture();
  InstanceTexture(const InstanceTexture&) = delete;
  InstanceTexture& operator=(const InstanceTexture&) = delete;

  // Writes rFrame's records and sends them in one upload.
  void Fill(const RenderFrame& rFrame);
  // The texture this frame's records are in.
  GLuint Texture() const { return mTextures[mCurrent]; }
  // The index of the first record of each list (opaque items start at 0).
  int BlendedBase() const { return mBlendedBase; }
  int CasterBase() const { return mCasterBase; }

 private:
  GLuint mTextures[2] = {0, 0};
  int mRows[2] = {0, 0};  // rows each texture holds
  int mCurrent = 0;
  int mBlendedBase = 0;
  int mCasterBase = 0;
  std::vector<InstanceRecord> mRecords;  // scratch, kept for its capacity
};

}  // namespace eng::render
