// Meshes merged into one vertex and index buffer, so that items which share everything but their
// meshes (a group of the render list) are one call. Each item's vertices are copied in its own mesh's
// space with a slot, the item's place in the block; the vertex shader adds it to the call's first
// record to find the item's matrices and colour (instance_texture.h). Moving an item therefore changes
// nothing here: a block is known by its runs' meshes (id, version, sub-mesh) and item counts, and a
// block seen before is drawn from the buffers made then, so a steady scene uploads no geometry.
// Meshes that changed in the last kSettleFrames frames (a cloth sheet) are not merged: the renderer
// draws them from their own streamed copies (gpu_meshes.h). Blocks unused for kKeepFrames frames are
// freed, and at most kMaxBlocks are kept (the least recently used goes first). Internal to the
// renderer; needs the current context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/render/gpu_meshes.h"

namespace eng {
class Mesh;
struct DrawItem;
struct DrawRun;
}  // namespace eng

namespace eng::render {

// Shader location of the per-vertex slot of merged geometry (an int).
constexpr GLuint kSlotLocation = 4;

struct MergedBlock {
  GLuint vao = 0;
  GLsizei indexCount = 0;
};

class MergedMeshes {
 public:
  // A run with more vertices than this (its mesh's times its items) stays an instanced call: copying
  // it would cost more than the call it saves.
  static constexpr size_t kMaxRunVertices = 4096;
  static constexpr size_t kMaxBlockVertices = 65536;
  static constexpr int64_t kSettleFrames = 30;
  static constexpr int64_t kKeepFrames = 300;
  static constexpr size_t kMaxBlocks = 64;

  MergedMeshes() = default;
  ~MergedMeshes();
  MergedMeshes(const MergedMeshes&) = delete;
  MergedMeshes& operator=(const MergedMeshes&) = delete;

  // Whether rItems items of rMesh may be merged; notes the mesh's version as it goes.
  bool Mergeable(const Mesh& rMesh, uint32_t rItems);
  // The block of these runs of rItems (consecutive, all mergeable), made now if it is new; its vertex
  // array is left bound.
  const MergedBlock& Bind(const std::vector<DrawItem>& rItems, std::span<const DrawRun> rRuns);
  // Ends a frame: frees blocks and notes unused for kKeepFrames frames.
  void EndFrame();
  // Blocks built since the frame began.
  int BlocksMade() const { return mMade; }

 private:
  struct Key {
    uint64_t mesh = 0;
    uint64_t version = 0;
    uint32_t subMesh = 0;
    uint32_t count = 0;
    bool operator==(const Key&) const = default;
  };
  struct Block {
    std::vector<Key> keys;
    MergedBlock draw;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    int64_t lastUsed = 0;
  };
  struct Watch {
    uint64_t version = 0;
    int64_t changed = 0;  // the frame its version last moved
    int64_t lastSeen = 0;
  };
  struct Vertex {
    GpuVertex vertex;
    int32_t slot;
  };
  Block& Make(uint64_t rHash, const std::vector<DrawItem>& rItems, std::span<const DrawRun> rRuns);
  static void Free(Block& rBlock);

  std::unordered_map<uint64_t, Watch> mWatches;    // by mesh id
  std::unordered_multimap<uint64_t, Block> mBlocks;  // by the hash of their keys
  std::vector<Key> mKeys;                          // scratch of Bind
  std::vector<GpuVertex> mMeshVertices;            // scratch of Make
  std::vector<Vertex> mVertices;
  std::vector<uint32_t> mIndices;
  int64_t mFrame = kSettleFrames + 1;
  int mMade = 0;
};

}  // namespace eng::render
