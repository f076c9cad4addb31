// The per-instance data of the 3D scene's instanced draws: one streamed GL buffer a frame holding a
// model matrix and a normal matrix for every item of the render frame (opaque items, then blended
// ones, then shadow casters, each list in its order), so a run of items (render_list.h) is one call
// whose instances read their matrices from consecutive records. The buffer keeps the largest size a
// frame needed and is refilled in place (its old storage orphaned, so no draw still reading it waits).
// Every mesh's vertex array carries the instance attributes at the locations below; Point aims them at
// a run's first record. Internal to the renderer; needs the current context.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace eng {
struct RenderFrame;
}

namespace eng::render {

struct GpuMesh;

// Shader locations of the per-instance attributes: a mat4 takes four, a mat3 three.
constexpr GLuint kInstanceModelLocation = 4;
constexpr GLuint kInstanceNormalLocation = 8;
constexpr GLuint kInstanceLocationEnd = 11;

struct InstanceRecord {
  glm::mat4 model{1.0f};
  glm::mat3 normalMatrix{1.0f};  // inverse transpose of the model's 3 x 3 part
};
static_assert(sizeof(InstanceRecord) == 100, "the instance attributes read InstanceRecord as it is laid out");

class InstanceBuffer {
 public:
  InstanceBuffer();
  ~InstanceBuffer();
  InstanceBuffer(const InstanceBuffer&) = delete;
  InstanceBuffer& operator=(const InstanceBuffer&) = delete;

  // Writes rFrame's records and sends them in one upload.
  void Fill(const RenderFrame& rFrame);
  // The index of the first record of each list.
  size_t BlendedBase() const { return mBlendedBase; }
  size_t CasterBase() const { return mCasterBase; }
  // Aims rGpu's instance attributes at record rFirst; rGpu's vertex array must be bound. Nothing to do
  // when they already point there (a steady scene's runs keep their places from frame to frame).
  void Point(GpuMesh& rGpu, size_t rFirst) const;
  // Enables the instance attributes of the bound vertex array (once, when it is made).
  static void EnableAttributes();

 private:
  GLuint mBuffer = 0;
  size_t mCapacity = 0;  // records the GL storage holds
  size_t mBlendedBase = 0;
  size_t mCasterBase = 0;
  std::vector<InstanceRecord> mRecords;  // scratch, kept for its capacity
};

}  // namespace eng::render
