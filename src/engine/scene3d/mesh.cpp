/*
 * Keeps a mesh's vertex arrays and triangle list, and the state derived from them. The array
 * writers call Changed(), which moves the version and marks the bounds stale, so GetBounds
 * recomputes them only when next asked. SetTriangles checks its indices against the positions held
 * at that moment, so positions must go in first. It also remembers the largest index, which lets
 * Problem notice a later shrink of the positions without scanning the list.
 */
#include "engine/scene3d/mesh.h"

#include <algorithm>
#include <atomic>

namespace eng {
namespace {

// Relaxed order is enough: the atomic add alone gives concurrent callers different numbers, and
// nothing else is published through the counter.
uint64_t NextMeshId() {
  static std::atomic<uint64_t> sNext{1};
  return sNext.fetch_add(1, std::memory_order_relaxed);
}

// Assigning into a vector of the same size keeps its storage: no allocation for a per-frame rewrite.
template <class T>
void Assign(std::vector<T>& rTarget, std::span<const T> rSource) {
  rTarget.assign(rSource.begin(), rSource.end());
}

}  // namespace

Mesh::Mesh() : mId(NextMeshId()) {}
Mesh::Mesh(std::string rName) : mId(NextMeshId()), mName(std::move(rName)) {}

// The versions and the bounds are left to their initialisers, so a copy starts at version 1 with
// stale bounds under its new id.
Mesh::Mesh(const Mesh& rOther)
    : mId(NextMeshId()),
      mName(rOther.mName),
      mPositions(rOther.mPositions),
      mNormals(rOther.mNormals),
      mUvs(rOther.mUvs),
      mColors(rOther.mColors),
      mTriangles(rOther.mTriangles),
      mSubMeshes(rOther.mSubMeshes),
      mMaxIndex(rOther.mMaxIndex) {}

// The id stays, so both versions must move on from this mesh's own values; taking rOther's could
// repeat a pair of id and version already seen with other content.
Mesh& Mesh::operator=(const Mesh& rOther) {
  if (this == &rOther) return *this;
  mName = rOther.mName;
  mPositions = rOther.mPositions;
  mNormals = rOther.mNormals;
  mUvs = rOther.mUvs;
  mColors = rOther.mColors;
  mTriangles = rOther.mTriangles;
  mSubMeshes = rOther.mSubMeshes;
  mMaxIndex = rOther.mMaxIndex;
  Changed();
  ++mTopologyVersion;
  return *this;
}

void Mesh::SetPositions(std::span<const glm::vec3> rPositions) {
  Assign(mPositions, rPositions);
  Changed();
}
void Mesh::SetNormals(std::span<const glm::vec3> rNormals) {
  Assign(mNormals, rNormals);
  Changed();
}
void Mesh::SetUvs(std::span<const glm::vec2> rUvs) {
  Assign(mUvs, rUvs);
  Changed();
}
void Mesh::SetColors(std::span<const glm::vec4> rColors) {
  Assign(mColors, rColors);
  Changed();
}
// The version moves when the view is handed out, not when it is written through. Ask for a new
// view for each round of edits, and before reading the bounds.
std::span<glm::vec3> Mesh::EditPositions() {
  Changed();
  return mPositions;
}
std::span<glm::vec3> Mesh::EditNormals() {
  Changed();
  return mNormals;
}

bool Mesh::SetTriangles(std::span<const uint32_t> rIndices, std::string* rError) {
  const SubMesh whole{0, static_cast<uint32_t>(rIndices.size())};
  return SetTriangles(rIndices, std::span<const SubMesh>(&whole, 1), rError);
}

bool Mesh::SetTriangles(std::span<const uint32_t> rIndices, std::span<const SubMesh> rSubMeshes, std::string* rError) {
  // Every check runs before the first write, which is what leaves the mesh unchanged on failure.
  const auto fail = [rError](std::string rWhy) {
    if (rError != nullptr) *rError = std::move(rWhy);
    return false;
  };
  if (rIndices.size() % 3 != 0) return fail("the triangle list has " + std::to_string(rIndices.size()) + " indices, not a multiple of 3");
  uint32_t maxIndex = 0;
  for (size_t i = 0; i < rIndices.size(); ++i) {
    if (rIndices[i] >= mPositions.size()) {
      return fail("triangle index " + std::to_string(rIndices[i]) + " (at " + std::to_string(i) + ") is not below the vertex count " +
                  std::to_string(mPositions.size()));
    }
    maxIndex = std::max(maxIndex, rIndices[i]);
  }
  for (size_t i = 0; i < rSubMeshes.size(); ++i) {
    const SubMesh& sub = rSubMeshes[i];
    // The sum is made in 64 bits: firstIndex 4294967295 with indexCount 3 would wrap to 2 in 32
    // bits and pass.
    if (sub.indexCount % 3 != 0 || static_cast<uint64_t>(sub.firstIndex) + sub.indexCount > rIndices.size()) {
      return fail("sub-mesh " + std::to_string(i) + " does not hold whole triangles inside the list");
    }
  }
  Assign(mTriangles, rIndices);
  mSubMeshes.assign(rSubMeshes.begin(), rSubMeshes.end());
  // An empty list leaves 0 here, the same as a list that uses only vertex 0, so Problem also asks
  // whether there are triangles.
  mMaxIndex = maxIndex;
  Changed();
  ++mTopologyVersion;
  return true;
}

void Mesh::RecalculateNormals() {
  mNormals.assign(mPositions.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < mTriangles.size(); i += 3) {
    const uint32_t a = mTriangles[i];
    const uint32_t b = mTriangles[i + 1];
    const uint32_t c = mTriangles[i + 2];
    // SetPositions may have shrunk the array since the triangles were checked.
    if (a >= mPositions.size() || b >= mPositions.size() || c >= mPositions.size()) continue;
    // The cross product's length is twice the triangle's area: larger faces weigh more.
    const glm::vec3 facing = glm::cross(mPositions[b] - mPositions[a], mPositions[c] - mPositions[a]);
    mNormals[a] += facing;
    mNormals[b] += facing;
    mNormals[c] += facing;
  }
  for (glm::vec3& normal : mNormals) {
    const float length = glm::length(normal);
    // Opposite faces can cancel out to nearly zero as well, and dividing by that would give NaN or
    // noise.
    normal = length > 1e-12f ? normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
  }
  Changed();
}

const Bounds& Mesh::GetBounds() const {
  if (mBoundsDirty) {
    mBoundsDirty = false;
    if (mPositions.empty()) {
      mBounds = Bounds{};
    } else {
      // Starting from a real vertex keeps the origin out of the box: x values 5 and 7 give 5..7,
      // not 0..7.
      mBounds.min = mBounds.max = mPositions.front();
      for (const glm::vec3& position : mPositions) {
        mBounds.min = glm::min(mBounds.min, position);
        mBounds.max = glm::max(mBounds.max, position);
      }
    }
  }
  return mBounds;
}

std::optional<std::string> Mesh::Problem() const {
  if (mPositions.empty()) return std::string("it has no vertices");
  if (!mTriangles.empty() && mMaxIndex >= mPositions.size()) {
    return "triangle index " + std::to_string(mMaxIndex) + " is not below the vertex count " + std::to_string(mPositions.size());
  }
  return std::nullopt;
}

}  // namespace eng
