/*
 * Packs the matrices of a frame's three item lists into one array, uploads it, and aims a mesh's
 * instance attributes at a chosen record. Fill has to run first, since it sets the list bases from
 * which record indices are counted.
 */
#include "engine/render/instance_buffer.h"

#include <cstdint>

#include "engine/render/gpu_meshes.h"
#include "engine/render_list/render_list.h"

namespace eng::render {
namespace {

// Writes one record per item from rOut on; the caller has sized the storage. The inverse transpose
// keeps normals perpendicular under uneven scale: a scale of (2, 1, 1) gives (0.5, 1, 1).
void Write(const std::vector<DrawItem>& rItems, bool rLit, InstanceRecord* rOut) {
  for (const DrawItem& item : rItems) {
    rOut->model = item.model;
    // The depth program reads no normals.
    rOut->normalMatrix = rLit ? glm::transpose(glm::inverse(glm::mat3(item.model))) : glm::mat3(1.0f);
    ++rOut;
  }
}

}  // namespace

InstanceBuffer::InstanceBuffer() { glGenBuffers(1, &mBuffer); }

InstanceBuffer::~InstanceBuffer() {
  if (mBuffer != 0) glDeleteBuffers(1, &mBuffer);
}

void InstanceBuffer::Fill(const RenderFrame& rFrame) {
  mBlendedBase = rFrame.opaque.size();
  mCasterBase = mBlendedBase + rFrame.blended.size();
  const size_t count = mCasterBase + rFrame.shadowCasters.size();
  mRecords.resize(count);
  Write(rFrame.opaque, true, mRecords.data());
  Write(rFrame.blended, true, mRecords.data() + mBlendedBase);
  Write(rFrame.shadowCasters, false, mRecords.data() + mCasterBase);
  if (count == 0) return;
  // Room to grow by half again before the next new size; at the same size this orphans the old storage.
  if (count > mCapacity) mCapacity = count + count / 2;
  glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mCapacity * sizeof(InstanceRecord)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(InstanceRecord)), mRecords.data());
}

// The first record goes into the attribute offsets because GL 3.3 and ES 3.0 draws have no base
// instance. Record 2 starts at byte 200, so its second model column is at 216 and its first normal
// column at 264.
void InstanceBuffer::Point(GpuMesh& rGpu, size_t rFirst) const {
  const size_t offset = rFirst * sizeof(InstanceRecord);
  if (rGpu.instanceBuffer == mBuffer && rGpu.instanceOffset == offset) return;
  rGpu.instanceBuffer = mBuffer;
  rGpu.instanceOffset = offset;
  glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceRecord));
  for (GLuint column = 0; column < 4; ++column) {
    const size_t at = offset + offsetof(InstanceRecord, model) + column * sizeof(glm::vec4);
    glVertexAttribPointer(kInstanceModelLocation + column, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(static_cast<uintptr_t>(at)));
  }
  for (GLuint column = 0; column < 3; ++column) {
    const size_t at = offset + offsetof(InstanceRecord, normalMatrix) + column * sizeof(glm::vec3);
    glVertexAttribPointer(kInstanceNormalLocation + column, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(static_cast<uintptr_t>(at)));
  }
}

void InstanceBuffer::EnableAttributes() {
  for (GLuint location = kInstanceModelLocation; location < kInstanceLocationEnd; ++location) {
    glEnableVertexAttribArray(location);
    // A divisor of 1 steps the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(location, 1);
  }
}

}  // namespace eng::render
