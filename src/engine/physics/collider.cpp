#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>

#include "engine/scene3d/mesh.h"
#include "engine/scene_object.h"

namespace eng {
namespace {

// The ray in the object's local space. The direction keeps the local length of one world unit, so
// a parameter t along it is the same world distance in both spaces (scale and shear included).
struct LocalRay {
  glm::vec3 origin;
  glm::vec3 direction;
};

LocalRay ToLocal(const Transform& rTransform, const Ray& rRay) {
  const glm::mat4 worldToLocal = rTransform.WorldToLocal();
  return {glm::vec3(worldToLocal * glm::vec4(rRay.origin, 1.0f)), glm::vec3(worldToLocal * glm::vec4(rRay.direction, 0.0f))};
}

// A local surface normal to a unit world normal (inverse transpose of the linear part).
glm::vec3 NormalToWorld(const Transform& rTransform, const glm::vec3& rLocalNormal) {
  const glm::mat3 linear(rTransform.LocalToWorld());
  return glm::normalize(glm::transpose(glm::inverse(linear)) * rLocalNormal);
}

bool Finite(const glm::vec3& rValue) { return std::isfinite(rValue.x) && std::isfinite(rValue.y) && std::isfinite(rValue.z); }

// The slab test of a ray (origin, 1 / direction per axis) against a box: whether it meets the box at
// a distance in [0, rReach]. An axis the ray runs parallel to has an infinite inverse; the box is met
// on it only when the origin lies between its faces (0 * inf is a NaN, which the comparisons drop).
bool RayMeetsBox(const glm::vec3& rOrigin, const glm::vec3& rInverse, const glm::vec3& rMin, const glm::vec3& rMax,
                 float rReach) {
  float enter = 0.0f;
  float exit = rReach;
  for (int axis = 0; axis < 3; ++axis) {
    float near = (rMin[axis] - rOrigin[axis]) * rInverse[axis];
    float far = (rMax[axis] - rOrigin[axis]) * rInverse[axis];
    if (std::isnan(near) || std::isnan(far)) {
      if (rOrigin[axis] < rMin[axis] || rOrigin[axis] > rMax[axis]) return false;
      continue;
    }
    if (near > far) std::swap(near, far);
    enter = std::max(enter, near);
    exit = std::min(exit, far);
    if (enter > exit) return false;
  }
  return true;
}

}  // namespace

glm::vec3 BoxCollider::WorldCenter() const { return GetTransform().TransformPoint(center); }

std::optional<LocalHit> BoxCollider::Intersect(const Ray& rRay, float rMaxDistance) const {
  const Transform& transform = GetTransform();
  const LocalRay local = ToLocal(transform, rRay);
  if (!Finite(local.origin) || !Finite(local.direction)) return std::nullopt;  // a zero scale somewhere
  const glm::vec3 half = size * 0.5f;
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float low = center[axis] - half[axis];
    const float high = center[axis] + half[axis];
    const float origin = local.origin[axis];
    const float direction = local.direction[axis];
    if (std::abs(direction) < 1e-12f) {
      if (origin < low || origin > high) return std::nullopt;  // parallel to this slab and outside it
      continue;
    }
    float near = (low - origin) / direction;
    float far = (high - origin) / direction;
    float sign = -1.0f;  // entering through the low face, whose normal points to -axis
    if (near > far) {
      std::swap(near, far);
      sign = 1.0f;
    }
    if (near > enter) {
      enter = near;
      enterAxis = axis;
      enterSign = sign;
    }
    exit = std::min(exit, far);
    if (enter > exit) return std::nullopt;
  }
  if (enterAxis < 0 || enter < 0.0f || enter > rMaxDistance) return std::nullopt;
  glm::vec3 normal(0.0f);
  normal[enterAxis] = enterSign;
  return LocalHit{enter, NormalToWorld(transform, normal)};
}

bool MeshCollider::SetTriangles(std::vector<glm::vec3> rVertices, std::vector<uint32_t> rIndices) {
  if (rIndices.size() % 3 != 0) return false;
  for (uint32_t index : rIndices) {
    if (index >= rVertices.size()) return false;
  }
  mVertices = std::move(rVertices);
  mIndices = std::move(rIndices);
  mBoundsMin = mBoundsMax = glm::vec3(0.0f);
  if (!mVertices.empty()) {
    mBoundsMin = mBoundsMax = mVertices.front();
    for (const glm::vec3& vertex : mVertices) {
      mBoundsMin = glm::min(mBoundsMin, vertex);
      mBoundsMax = glm::max(mBoundsMax, vertex);
    }
  }
  BuildChunks();
  return true;
}

void MeshCollider::BuildChunks() {
  mChunks.clear();
  const size_t triangles = mIndices.size() / 3;
  mChunks.reserve((triangles + kChunkTriangles - 1) / kChunkTriangles);
  for (size_t first = 0; first < triangles; first += kChunkTriangles) {
    const size_t last = std::min(triangles, first + kChunkTriangles);
    Chunk chunk{mVertices[mIndices[first * 3]], mVertices[mIndices[first * 3]]};
    for (size_t i = first * 3; i < last * 3; ++i) {
      chunk.min = glm::min(chunk.min, mVertices[mIndices[i]]);
      chunk.max = glm::max(chunk.max, mVertices[mIndices[i]]);
    }
    mChunks.push_back(chunk);
  }
}

bool MeshCollider::SetMesh(const Mesh& rMesh) {
  if (rMesh.Problem() && rMesh.VertexCount() > 0) return false;
  const auto positions = rMesh.Positions();
  const auto triangles = rMesh.Triangles();
  return SetTriangles(std::vector<glm::vec3>(positions.begin(), positions.end()), std::vector<uint32_t>(triangles.begin(), triangles.end()));
}

glm::vec3 MeshCollider::WorldCenter() const { return GetTransform().TransformPoint((mBoundsMin + mBoundsMax) * 0.5f); }

std::optional<LocalHit> MeshCollider::Intersect(const Ray& rRay, float rMaxDistance) const {
  if (mIndices.empty()) return std::nullopt;
  const Transform& transform = GetTransform();
  const LocalRay local = ToLocal(transform, rRay);
  if (!Finite(local.origin) || !Finite(local.direction)) return std::nullopt;
  // The local direction keeps the world length of a unit, so distances compare in either space. The
  // boxes are widened by a hair so that a ray grazing a flat sheet's zero-thickness box still counts.
  const glm::vec3 inverse = 1.0f / local.direction;
  const glm::vec3 pad(1e-5f);
  if (!RayMeetsBox(local.origin, inverse, mBoundsMin - pad, mBoundsMax + pad, rMaxDistance)) return std::nullopt;
  float best = rMaxDistance;
  std::optional<glm::vec3> bestNormal;
  const size_t triangles = mIndices.size() / 3;
  for (size_t chunk = 0; chunk < mChunks.size(); ++chunk) {
    if (!RayMeetsBox(local.origin, inverse, mChunks[chunk].min - pad, mChunks[chunk].max + pad, best)) continue;
    const size_t last = std::min(triangles, (chunk + 1) * kChunkTriangles);
    // Moller-Trumbore, two-sided: the determinant's sign only tells which side the ray comes from.
    for (size_t triangle = chunk * kChunkTriangles; triangle < last; ++triangle) {
      const size_t i = triangle * 3;
      const glm::vec3& a = mVertices[mIndices[i]];
      const glm::vec3& b = mVertices[mIndices[i + 1]];
      const glm::vec3& c = mVertices[mIndices[i + 2]];
      const glm::vec3 edge1 = b - a;
      const glm::vec3 edge2 = c - a;
      const glm::vec3 p = glm::cross(local.direction, edge2);
      const float determinant = glm::dot(edge1, p);
      if (std::abs(determinant) < 1e-12f) continue;  // parallel to the triangle, or degenerate
      const float inverseDeterminant = 1.0f / determinant;
      const glm::vec3 s = local.origin - a;
      const float u = glm::dot(s, p) * inverseDeterminant;
      if (u < 0.0f || u > 1.0f) continue;
      const glm::vec3 q = glm::cross(s, edge1);
      const float v = glm::dot(local.direction, q) * inverseDeterminant;
      if (v < 0.0f || u + v > 1.0f) continue;
      const float t = glm::dot(edge2, q) * inverseDeterminant;
      if (t < 0.0f || t > best) continue;
      if (bestNormal && t == best) continue;  // the earlier triangle keeps a tie
      best = t;
      bestNormal = glm::cross(edge1, edge2);
    }
  }
  if (!bestNormal) return std::nullopt;
  glm::vec3 normal = NormalToWorld(transform, *bestNormal);
  if (glm::dot(normal, rRay.direction) > 0.0f) normal = -normal;
  return LocalHit{best, normal};
}

}  // namespace eng
