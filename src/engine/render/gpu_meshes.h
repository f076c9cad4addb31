// GPU copies of meshes, by mesh identity: one vertex array with an interleaved vertex buffer and an
// index buffer each. A mesh whose version moved is uploaded again; when it keeps its vertex count (a
// cloth sheet moving every frame) the buffer's storage is orphaned and refilled in place, never
// reallocated to a new size, and a mesh changed more than once is marked as streaming. Copies unused
// for a few seconds of frames are freed. Internal to the renderer; needs the current context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace eng {
class Mesh;
}

namespace eng::render {

struct GpuMesh {
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  size_t vertexBytes = 0;  // allocated sizes
  size_t indexBytes = 0;
  uint64_t version = 0;
  uint64_t topologyVersion = 0;
  int uploads = 0;
  int64_t lastUsed = 0;
};

// The vertex layout of every 3D mesh the renderer draws (locations 0 to 3 of the scene programs).
struct GpuVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
};

// Replaces rOut with rMesh's vertices in that layout (missing normals up, uv 0, white).
void FillVertices(const Mesh& rMesh, std::vector<GpuVertex>& rOut);
// Points attributes 0 to 3 of the bound vertex array at GpuVertex records in the bound array buffer,
// the first at byte rOffset with rStride bytes from one to the next.
void PointVertexAttributes(size_t rOffset, size_t rStride);

struct MeshUploadCounts {
  int uploads = 0;         // meshes sent this frame
  int reallocations = 0;   // of those, buffers that had to take a new size
};

class GpuMeshes {
 public:
  GpuMeshes() = default;
  ~GpuMeshes();
  GpuMeshes(const GpuMeshes&) = delete;
  GpuMeshes& operator=(const GpuMeshes&) = delete;

  // The mesh's GPU copy, brought up to date; its vertex array is left bound.
  GpuMesh& Bind(const Mesh& rMesh);
  // Ends a frame: frees copies unused for kKeepFrames frames, resets the counts.
  void EndFrame();
  const MeshUploadCounts& Counts() const { return mCounts; }
  const GpuMesh* Find(uint64_t rMeshId) const;

  static constexpr int64_t kKeepFrames = 300;

 private:
  void Upload(const Mesh& rMesh, GpuMesh& rGpu);

  std::unordered_map<uint64_t, GpuMesh> mMeshes;
  std::vector<GpuVertex> mScratch;
  int64_t mFrame = 0;
  MeshUploadCounts mCounts;
};

}  // namespace eng::render
