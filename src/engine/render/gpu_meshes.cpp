/*
 * Keeps GL buffers per mesh id and sends data again only when the mesh's version differs from the
 * one last sent. Bind finds or creates the copy, stamps it with the current frame and passes stale
 * ones to Upload, which interleaves the vertices in a shared scratch vector and sends them through
 * Fill. EndFrame advances the frame number those stamps are measured against and drops old copies.
 */
#include "engine/render/gpu_meshes.h"

#include <cstddef>
#include <cstdint>

#include "engine/scene3d/mesh.h"

namespace eng::render {
namespace {

// Fills a buffer: the same size refills the storage it has (orphaning the old contents so the driver
// need not wait for draws still reading them); another size allocates anew.
bool Fill(GLenum rTarget, size_t& rAllocated, const void* rData, size_t rBytes, bool rStreaming) {
  const GLenum usage = rStreaming ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  // Zero bytes never take this path, so an empty buffer counts as a new size each time it is
  // filled.
  if (rAllocated == rBytes && rBytes > 0) {
    glBufferData(rTarget, static_cast<GLsizeiptr>(rBytes), nullptr, usage);
    glBufferSubData(rTarget, 0, static_cast<GLsizeiptr>(rBytes), rData);
    return false;
  }
  glBufferData(rTarget, static_cast<GLsizeiptr>(rBytes), rData, usage);
  rAllocated = rBytes;
  return true;
}

}  // namespace

void FillVertices(const Mesh& rMesh, std::vector<GpuVertex>& rOut) {
  const size_t count = static_cast<size_t>(rMesh.VertexCount());
  const auto positions = rMesh.Positions();
  const auto normals = rMesh.Normals();
  const auto uvs = rMesh.Uvs();
  const auto colors = rMesh.Colors();
  rOut.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // An optional array is used only when it has one entry per vertex; a partly filled one is
    // replaced as a whole by the default.
    rOut[i] = {positions[i], normals.size() == count ? normals[i] : glm::vec3(0, 1, 0), uvs.size() == count ? uvs[i] : glm::vec2(0.0f),
               colors.size() == count ? colors[i] : glm::vec4(1.0f)};
  }
}

void PointVertexAttributes(size_t rOffset, size_t rStride) {
  const auto stride = static_cast<GLsizei>(rStride);
  const auto at = [rOffset](size_t rField) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(rOffset + rField)); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, color)));
}

GpuMeshes::~GpuMeshes() {
  for (auto& [id, gpu] : mMeshes) {
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
    glDeleteVertexArrays(1, &gpu.vao);
  }
}

const GpuMesh* GpuMeshes::Find(uint64_t rMeshId) const {
  auto it = mMeshes.find(rMeshId);
  return it == mMeshes.end() ? nullptr : &it->second;
}

GpuMesh& GpuMeshes::Bind(const Mesh& rMesh) {
  GpuMesh& gpu = mMeshes[rMesh.Id()];
  if (gpu.vao == 0) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    // Attribute pointers remember the array buffer bound when they are set, and the vertex array
    // remembers its element buffer, so this setup is done once and survives later refills.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    PointVertexAttributes(0, sizeof(GpuVertex));
  } else {
    glBindVertexArray(gpu.vao);
  }
  gpu.lastUsed = mFrame;
  if (gpu.version != rMesh.Version()) Upload(rMesh, gpu);
  return gpu;
}

void GpuMeshes::Upload(const Mesh& rMesh, GpuMesh& rGpu) {
  FillVertices(rMesh, mScratch);
  const size_t count = mScratch.size();
  const bool streaming = rGpu.uploads > 0;
  // The array buffer binding is not part of the vertex array, so a copy that already existed needs
  // it bound again here.
  glBindBuffer(GL_ARRAY_BUFFER, rGpu.vertexBuffer);
  bool reallocated = Fill(GL_ARRAY_BUFFER, rGpu.vertexBytes, mScratch.data(), count * sizeof(GpuVertex), streaming);
  // Moving vertices alone leaves the indices as they are. Below, Fill stands before the || so that
  // a reallocated vertex buffer cannot skip the index upload.
  if (rGpu.topologyVersion != rMesh.TopologyVersion() || rGpu.uploads == 0) {
    const auto triangles = rMesh.Triangles();
    // The element buffer belongs to the bound vertex array.
    reallocated = Fill(GL_ELEMENT_ARRAY_BUFFER, rGpu.indexBytes, triangles.data(), triangles.size() * sizeof(uint32_t), false) || reallocated;
    rGpu.topologyVersion = rMesh.TopologyVersion();
  }
  rGpu.version = rMesh.Version();
  ++rGpu.uploads;
  ++mCounts.uploads;
  if (reallocated) ++mCounts.reallocations;
}

void GpuMeshes::EndFrame() {
  ++mFrame;
  mCounts = {};
  for (auto it = mMeshes.begin(); it != mMeshes.end();) {
    // A copy last bound in frame 10 goes when mFrame reaches 311, the first difference above 300.
    if (mFrame - it->second.lastUsed > kKeepFrames) {
      glDeleteBuffers(1, &it->second.vertexBuffer);
      glDeleteBuffers(1, &it->second.indexBuffer);
      glDeleteVertexArrays(1, &it->second.vao);
      it = mMeshes.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng::render
