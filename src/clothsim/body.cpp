// Building a body's arrays from its grid, its rest lengths, the reset to rest, and the once-per-step
// search for the support under each particle.
#include "clothsim/body.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "clothsim/grid.h"
#include "clothsim/obstacle_shape.h"

namespace clothsim {
namespace {

// Each hot array starts on a 64-byte boundary of the block.
constexpr size_t kLengthMultiple = 16;
// A particle that moved less than this sideways (metres) since its support was searched keeps it: the
// support under a sheet changes over centimetres, and a falling sheet mostly moves straight down.
constexpr float kSearchMove = 1e-4f;

glm::vec3 RestWorld(const Body& rBody, int rIndex) {
  return glm::vec3(rBody.localToWorld * glm::vec4(rBody.restLocal[static_cast<size_t>(rIndex)], 1.0f));
}

}  // namespace

void BuildBody(Body& rBody) {
  rBody.count = rBody.rows * rBody.columns;
  // At least one padding column, so a row's last link always lands in padding, never in the next row.
  rBody.groupColumns = rBody.columns / 4 + 1;
  rBody.groupStride = (rBody.rows + 1) * rBody.groupColumns;
  rBody.length = (static_cast<size_t>(rBody.SlotCount()) + kLengthMultiple - 1) / kLengthMultiple * kLengthMultiple;
  rBody.hot.assign(rBody.length * static_cast<size_t>(EHot::Count), 0.0f);
  rBody.supportLevel.assign(rBody.length, 0);
  rBody.searchList.assign(static_cast<size_t>(rBody.count), 0);
  int stored = 0;
  for (int m = 0; m < 4; ++m) {
    rBody.groupStart[m] = stored;
    stored += rBody.rows > m ? (rBody.rows - 1 - m) / 4 + 1 : 0;
  }
  const int columns = rBody.columns;
  float* maskRow = rBody.Hot(EHot::MaskRow);
  float* maskDiagonal = rBody.Hot(EHot::MaskDiagonal);
  float* maskAnti = rBody.Hot(EHot::MaskAntiDiagonal);
  float* maskBend = rBody.Hot(EHot::MaskBendRow);
  for (int r = 0; r < rBody.rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int i = rBody.Slot(r, c);
      maskRow[i] = c + 1 < columns ? 1.0f : 0.0f;
      maskBend[i] = c + 2 < columns ? 1.0f : 0.0f;
      if (r + 1 < rBody.rows) {
        maskDiagonal[i] = c + 1 < columns ? 1.0f : 0.0f;
        maskAnti[i] = c >= 1 ? 1.0f : 0.0f;
      }
    }
  }
  ComputeRestLengths(rBody);
  ResetBodyToRest(rBody);
}

void ComputeRestLengths(Body& rBody) {
  const int rows = rBody.rows;
  const int columns = rBody.columns;
  // Rest positions are transformed where they are used, so this allocates nothing (SetTransform
  // calls it on a live body).
  const auto at = [&](int rRow, int rColumn) { return RestWorld(rBody, GridIndex(rRow, rColumn, columns)); };
  float* restRow = rBody.Hot(EHot::RestRow);
  float* restColumn = rBody.Hot(EHot::RestColumn);
  float* restDiagonal = rBody.Hot(EHot::RestDiagonal);
  float* restAnti = rBody.Hot(EHot::RestAntiDiagonal);
  float* bendRow = rBody.Hot(EHot::RestBendRow);
  float* bendColumn = rBody.Hot(EHot::RestBendColumn);
  float shortest = std::numeric_limits<float>::infinity();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int i = rBody.Slot(r, c);
      if (c + 1 < columns) {
        restRow[i] = glm::distance(at(r, c), at(r, c + 1));
        shortest = std::min(shortest, restRow[i]);
      }
      if (r + 1 < rows) {
        restColumn[i] = glm::distance(at(r, c), at(r + 1, c));
        shortest = std::min(shortest, restColumn[i]);
      }
      if (r + 1 < rows && c + 1 < columns) {
        restDiagonal[i] = glm::distance(at(r, c), at(r + 1, c + 1));
        restAnti[rBody.Slot(r, c + 1)] = glm::distance(at(r, c + 1), at(r + 1, c));
      }
      if (c + 2 < columns) bendRow[i] = glm::distance(at(r, c), at(r, c + 2));
      if (r + 2 < rows) bendColumn[i] = glm::distance(at(r, c), at(r + 2, c));
    }
  }
  rBody.shortestEdge = shortest;
}

void ResetBodyToRest(Body& rBody) {
  float* px = rBody.Hot(EHot::Px);
  float* py = rBody.Hot(EHot::Py);
  float* pz = rBody.Hot(EHot::Pz);
  float* w = rBody.Hot(EHot::W);
  const float inverseMass = 1.0f / rBody.material.particleMass;
  for (int i = 0; i < rBody.count; ++i) {
    const glm::vec3 p = RestWorld(rBody, i);
    const int slot = rBody.Slot(i);
    px[slot] = p.x;
    py[slot] = p.y;
    pz[slot] = p.z;
    w[slot] = inverseMass;
  }
  std::copy_n(px, rBody.length, rBody.Hot(EHot::Qx));
  std::copy_n(py, rBody.length, rBody.Hot(EHot::Qy));
  std::copy_n(pz, rBody.length, rBody.Hot(EHot::Qz));
  std::fill_n(rBody.Hot(EHot::Vx), rBody.length, 0.0f);
  std::fill_n(rBody.Hot(EHot::Vy), rBody.length, 0.0f);
  std::fill_n(rBody.Hot(EHot::Vz), rBody.length, 0.0f);
  rBody.supportsValid = false;
}

void FindSupports(Body& rBody, std::span<const ObstacleView> rObstacles, const SolverSettings& rSettings,
                  uint64_t rVersion) {
  const float* px = rBody.Hot(EHot::Px);
  const float* pz = rBody.Hot(EHot::Pz);
  float* sx = rBody.Hot(EHot::Sx);
  float* sy = rBody.Hot(EHot::Sy);
  float* sz = rBody.Hot(EHot::Sz);
  float* sd = rBody.Hot(EHot::Sd);
  float* ax = rBody.Hot(EHot::Ax);
  float* az = rBody.Hot(EHot::Az);
  const bool keep = rBody.supportsValid && rBody.supportsVersion == rVersion;
  rBody.supportsValid = true;
  rBody.supportsVersion = rVersion;

  // First the particles that need a search (all of them after a change, else those that moved
  // sideways), and the bounds of where they stand; the rest keep their supports.
  int level = 0;
  int searches = 0;
  float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
  for (int group = 0; group < 4; ++group) {
    for (int row = 0; row < rBody.rows; ++row) {
      const int base = group * rBody.groupStride + row * rBody.groupColumns;
      for (int entry = 0; 4 * entry + group < rBody.columns; ++entry) {
        const int i = base + entry;
        const float moveX = px[i] - ax[i];
        const float moveZ = pz[i] - az[i];
        if (keep && moveX * moveX + moveZ * moveZ <= kSearchMove * kSearchMove) {
          level = std::max(level, static_cast<int>(rBody.supportLevel[static_cast<size_t>(i)]));
          continue;
        }
        if (searches == 0) {
          minX = maxX = px[i];
          minZ = maxZ = pz[i];
        }
        minX = std::min(minX, px[i]);
        maxX = std::max(maxX, px[i]);
        minZ = std::min(minZ, pz[i]);
        maxZ = std::max(maxZ, pz[i]);
        rBody.searchList[static_cast<size_t>(searches++)] = i;
      }
    }
  }

  // Only obstacles whose footprint meets those particles' are searched, particle by particle.
  constexpr size_t kMaxNear = 64;
  const ObstacleView* nearBuffer[kMaxNear];
  size_t nearCount = 0;
  bool overflow = false;
  if (searches > 0) {
    for (const ObstacleView& view : rObstacles) {
      if (!view.shape->Overlaps(minX, minZ, maxX, maxZ)) continue;
      if (nearCount == kMaxNear) {
        overflow = true;
        break;
      }
      nearBuffer[nearCount++] = &view;
    }
  }
  const float surfaceRest = rSettings.surfaceHeight + 0.5f * rSettings.thickness;
  for (int k = 0; k < searches; ++k) {
    const int i = rBody.searchList[static_cast<size_t>(k)];
    // The surface unless an obstacle's support lies higher: the particle rests on the top layer.
    SupportPlane best{0.0f, 1.0f, 0.0f, surfaceRest, surfaceRest};
    int particleLevel = 0;
    const auto consider = [&](const ObstacleView& rView) {
      SupportPlane plane;
      if (rView.shape->SupportAt(px[i], pz[i], plane) && plane.top > best.top) {
        best = plane;
        particleLevel = rView.stackLevel + 1;
      }
    };
    if (overflow) {
      for (const ObstacleView& view : rObstacles) consider(view);
    } else {
      for (size_t n = 0; n < nearCount; ++n) consider(*nearBuffer[n]);
    }
    sx[i] = best.nx;
    sy[i] = best.ny;
    sz[i] = best.nz;
    sd[i] = best.d;
    ax[i] = px[i];
    az[i] = pz[i];
    rBody.supportLevel[static_cast<size_t>(i)] = static_cast<uint16_t>(std::min(particleLevel, 0xffff));
    level = std::max(level, particleLevel);
  }
  rBody.stackLevel = level;
}

}  // namespace clothsim
