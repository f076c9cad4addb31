/*
 * Copies the geometry of several runs into one static block and finds that block again by what
 * went into it. Mergeable decides whether a run qualifies, from its size and how long its mesh has
 * kept its version. Bind turns the runs into keys, looks them up by hash and calls Make on a miss;
 * EndFrame ages both the blocks and the version notes.
 */
#include "engine/render/merged_meshes.h"

#include <cstddef>
#include <iterator>

#include "engine/render_list/render_list.h"
#include "engine/scene3d/mesh.h"

namespace eng::render {
namespace {

// FNV-1a over the keys' fields.
template <class TKey>
uint64_t HashOf(const std::vector<TKey>& rKeys) {
  uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](uint64_t rValue) {
    for (int byte = 0; byte < 8; ++byte) {
      hash ^= (rValue >> (8 * byte)) & 0xFFu;
      hash *= 1099511628211ull;
    }
  };
  for (const TKey& key : rKeys) {
    mix(key.mesh);
    mix(key.version);
    // Sub-mesh and count share one value without overlapping: sub-mesh 1 with count 3 mixes in
    // 0x100000003.
    mix((static_cast<uint64_t>(key.subMesh) << 32) | key.count);
  }
  return hash;
}

}  // namespace

MergedMeshes::~MergedMeshes() {
  for (auto& [hash, block] : mBlocks) Free(block);
}

// Deletes the GL objects only; the caller still has to erase the map entry.
void MergedMeshes::Free(Block& rBlock) {
  glDeleteBuffers(1, &rBlock.vertexBuffer);
  glDeleteBuffers(1, &rBlock.indexBuffer);
  glDeleteVertexArrays(1, &rBlock.draw.vao);
}

bool MergedMeshes::Mergeable(const Mesh& rMesh, uint32_t rItems) {
  // A run that is too large returns before its mesh's version is noted.
  if (static_cast<size_t>(rMesh.VertexCount()) * rItems > kMaxRunVertices) return false;
  auto [it, added] = mWatches.try_emplace(rMesh.Id());
  Watch& watch = it->second;
  if (added) {
    // Never seen before: as settled as a mesh can be.
    watch.version = rMesh.Version();
    watch.changed = 0;
  } else if (watch.version != rMesh.Version()) {
    watch.version = rMesh.Version();
    watch.changed = mFrame;
  }
  watch.lastSeen = mFrame;
  // A version change noted in frame 100 bars merging until frame 131. mFrame starts at 31, so a
  // new mesh, with changed at 0, passes even in the first frame.
  return mFrame - watch.changed > kSettleFrames;
}

const MergedBlock& MergedMeshes::Bind(const std::vector<DrawItem>& rItems, std::span<const DrawRun> rRuns) {
  mKeys.clear();
  for (const DrawRun& run : rRuns) {
    const DrawItem& item = rItems[run.first];
    mKeys.push_back({item.mesh->Id(), item.mesh->Version(), item.subMesh, run.count});
  }
  const uint64_t hash = HashOf(mKeys);
  Block* found = nullptr;
  for (auto [it, end] = mBlocks.equal_range(hash); it != end; ++it) {
    // Different runs can share a hash, so the full keys decide.
    if (it->second.keys == mKeys) {
      found = &it->second;
      break;
    }
  }
  if (found == nullptr) found = &Make(hash, rItems, rRuns);
  found->lastUsed = mFrame;
  glBindVertexArray(found->draw.vao);
  return found->draw;
}

MergedMeshes::Block& MergedMeshes::Make(uint64_t rHash, const std::vector<DrawItem>& rItems, std::span<const DrawRun> rRuns) {
  // Makes room before adding, so the count never passes kMaxBlocks. The scan for the oldest block
  // is linear but runs only when a block is built with the map full.
  if (mBlocks.size() >= kMaxBlocks) {
    auto oldest = mBlocks.begin();
    for (auto it = mBlocks.begin(); it != mBlocks.end(); ++it) {
      if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
    }
    Free(oldest->second);
    mBlocks.erase(oldest);
  }
  mVertices.clear();
  mIndices.clear();
  // Slots run on across runs: counts of 3 and 2 give slots 0 to 2 and 3 to 4, matching consecutive
  // item records.
  int32_t slot = 0;
  for (const DrawRun& run : rRuns) {
    const DrawItem& first = rItems[run.first];
    FillVertices(*first.mesh, mMeshVertices);
    const SubMesh& sub = first.mesh->SubMeshes()[first.subMesh];
    const auto triangles = first.mesh->Triangles().subspan(sub.firstIndex, sub.indexCount);
    for (uint32_t item = 0; item < run.count; ++item, ++slot) {
      // Indices are shifted past the vertices already copied: for the third item of a 4-vertex
      // mesh that opens the block, base is 8 and index 2 becomes 10.
      const auto base = static_cast<uint32_t>(mVertices.size());
      for (const GpuVertex& vertex : mMeshVertices) mVertices.push_back({vertex, slot});
      for (uint32_t index : triangles) mIndices.push_back(base + index);
    }
  }
  ++mMade;
  Block& block = mBlocks.emplace(rHash, Block{})->second;
  // Relies on Bind having just filled mKeys for these same runs.
  block.keys = mKeys;
  block.draw.indexCount = static_cast<GLsizei>(mIndices.size());
  glGenVertexArrays(1, &block.draw.vao);
  glGenBuffers(1, &block.vertexBuffer);
  glGenBuffers(1, &block.indexBuffer);
  glBindVertexArray(block.draw.vao);
  glBindBuffer(GL_ARRAY_BUFFER, block.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mVertices.size() * sizeof(Vertex)), mVertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, block.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mIndices.size() * sizeof(uint32_t)), mIndices.data(), GL_STATIC_DRAW);
  PointVertexAttributes(offsetof(Vertex, vertex), sizeof(Vertex));
  glEnableVertexAttribArray(kSlotLocation);
  glVertexAttribIPointer(kSlotLocation, 1, GL_INT, static_cast<GLsizei>(sizeof(Vertex)), reinterpret_cast<const void*>(offsetof(Vertex, slot)));
  return block;
}

void MergedMeshes::EndFrame() {
  ++mFrame;
  mMade = 0;
  for (auto it = mBlocks.begin(); it != mBlocks.end();) {
    if (mFrame - it->second.lastUsed > kKeepFrames) {
      Free(it->second);
      it = mBlocks.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = mWatches.begin(); it != mWatches.end();) {
    // A mesh whose note was dropped counts as new, and so as settled, when it is next asked about.
    it = mFrame - it->second.lastSeen > kKeepFrames ? mWatches.erase(it) : std::next(it);
  }
}

}  // namespace eng::render
