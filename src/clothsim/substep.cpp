// The per-substep stages of a body: predict, the link families, contacts, velocities. These loops are
// the solver's hot path. Each walks flat float arrays forward with no branch in its body, so the
// compiler vectorises it (release builds), and the vector and scalar forms give the same bits: the
// loops use only IEEE add, subtract, multiply, divide, square root, min, max and selects, with no
// contraction or reassociation (see the flags in src/CMakeLists.txt).
#include <algorithm>

#include "clothsim/body.h"

namespace clothsim {
namespace {

// The kernels stay out of line: inlined into their callers they lose what __restrict promises and
// stop vectorising.
//
// Guards that keep a degenerate link (coincident particles, both ends fixed) at a zero correction
// without a branch; far below any real length or inverse mass, so they never change a real result.
constexpr float kTinyLength = 1e-12f;
constexpr float kTinyWeight = 1e-12f;

struct Particles {
  float* x;
  float* y;
  float* z;
  const float* w;
};

Particles PositionsOf(Body& rBody) {
  return {rBody.Hot(EHot::Px), rBody.Hot(EHot::Py), rBody.Hot(EHot::Pz), rBody.Hot(EHot::W)};
}

// One XPBD distance link between particles a and b. The lambda of each link starts at zero every
// substep (one pass per substep), so dlambda = -C / (wa + wb + alpha / h^2); rMask 0 makes it inert.
[[gnu::always_inline]] inline void SolveLink(float* __restrict rX, float* __restrict rY, float* __restrict rZ,
                                             const float* __restrict rW, int rA, int rB, float rRest, float rMask,
                                             float rAlphaTilde) {
  const float dx = rX[rA] - rX[rB];
  const float dy = rY[rA] - rY[rB];
  const float dz = rZ[rA] - rZ[rB];
  const float length = __builtin_sqrtf(dx * dx + dy * dy + dz * dz);
  const float wa = rW[rA];
  const float wb = rW[rB];
  const float scale =
      rMask * (rRest - length) / ((wa + wb + rAlphaTilde + kTinyWeight) * (length + kTinyLength));
  const float fa = wa * scale;
  const float fb = wb * scale;
  rX[rA] += fa * dx;
  rY[rA] += fa * dy;
  rZ[rA] += fa * dz;
  rX[rB] -= fb * dx;
  rY[rB] -= fb * dy;
  rZ[rB] -= fb * dz;
}

// Links from row runs: for each of rRuns runs starting rRunStep apart from rFirst, rCount links from
// consecutive particles a to a + rOffset. The caller picks runs whose links share no particle, and
// rCount <= rOffset so no run reads what it writes. Padding lanes either join two fixed padding
// particles (w 0) or are masked off (rMask; nullptr: no mask).
[[gnu::noinline]] void RunLinks(float* __restrict rX, float* __restrict rY, float* __restrict rZ, const float* __restrict rW,
              const float* __restrict rRest, const float* __restrict rMask, int rFirst, int rRunStep, int rRuns,
              int rCount, int rOffset, float rAlphaTilde) {
  for (int run = 0; run < rRuns; ++run) {
    const int first = rFirst + run * rRunStep;
    if (rMask != nullptr) {
      for (int a = first; a < first + rCount; ++a) SolveLink(rX, rY, rZ, rW, a, a + rOffset, rRest[a], rMask[a], rAlphaTilde);
    } else {
      for (int a = first; a < first + rCount; ++a) SolveLink(rX, rY, rZ, rW, a, a + rOffset, rRest[a], 1.0f, rAlphaTilde);
    }
  }
}

// Links along the rows of the whole padded grid in one loop: groups of G consecutive first particles
// every S floats from rFirst, each linked to the particle kOffset further on; masked.
template <int S, int G, int kOffset>
[[gnu::noinline]] void GridRowLinks(float* __restrict rX, float* __restrict rY, float* __restrict rZ, const float* __restrict rW,
                  const float* __restrict rRest, const float* __restrict rMask, int rFirst, int rGroups,
                  float rAlphaTilde) {
  for (int k = 0; k < rGroups; ++k) {
    for (int j = 0; j < G; ++j) {
      const int a = rFirst + k * S + j;
      SolveLink(rX, rY, rZ, rW, a, a + kOffset, rRest[a], rMask[a], rAlphaTilde);
    }
  }
}

// The number of groups of a GridRowLinks walk whose every particle lies below rEnd.
int GroupsBelow(int rFirst, int rStride, int rReach, int rEnd) {
  const int last = rEnd - 1 - rReach;
  return last < rFirst ? 0 : (last - rFirst) / rStride + 1;
}

[[gnu::noinline]] void PredictKernel(float* __restrict rPx, float* __restrict rPy, float* __restrict rPz, float* __restrict rQx,
                   float* __restrict rQy, float* __restrict rQz, float* __restrict rVx, float* __restrict rVy,
                   float* __restrict rVz, const float* __restrict rW, int rCount, glm::vec3 rGravityStep, float rStep) {
  for (int i = 0; i < rCount; ++i) {
    // A fixed particle (w 0) gains no velocity, so it does not move.
    const float free = rW[i] > 0.0f ? 1.0f : 0.0f;
    rVx[i] += rGravityStep.x * free;
    rVy[i] += rGravityStep.y * free;
    rVz[i] += rGravityStep.z * free;
    rQx[i] = rPx[i];
    rQy[i] = rPy[i];
    rQz[i] = rPz[i];
    rPx[i] += rVx[i] * rStep;
    rPy[i] += rVy[i] * rStep;
    rPz[i] += rVz[i] * rStep;
  }
}

struct ContactParams {
  float maxLift;
  float staticFriction;
  float kineticFriction;
};

[[gnu::noinline]] void ContactKernel(float* __restrict rPx, float* __restrict rPy, float* __restrict rPz, float* __restrict rQx,
                   float* __restrict rQy, float* __restrict rQz, const float* __restrict rW,
                   const float* __restrict rSx, const float* __restrict rSy, const float* __restrict rSz,
                   const float* __restrict rSd, int rCount, ContactParams rParams) {
  for (int i = 0; i < rCount; ++i) {
    const float free = rW[i] > 0.0f ? 1.0f : 0.0f;
    const float nx = rSx[i], ny = rSy[i], nz = rSz[i], d = rSd[i];
    const float height = nx * rPx[i] + ny * rPy[i] + nz * rPz[i];
    const float startHeight = nx * rQx[i] + ny * rQy[i] + nz * rQz[i];
    const float push = std::max(std::min(d, startHeight) - height, 0.0f) * free;
    const float lift = std::min(std::max(d - (height + push), 0.0f), rParams.maxLift) * free;
    const float px = rPx[i] + nx * (push + lift);
    const float py = rPy[i] + ny * (push + lift);
    const float pz = rPz[i] + nz * (push + lift);
    const float qx = rQx[i] + nx * lift;
    const float qy = rQy[i] + ny * lift;
    const float qz = rQz[i] + nz * lift;
    // Friction on the move along the plane since the substep began: held when it is within the
    // static cone of the push, else shortened by the kinetic share.
    const float mx = px - qx, my = py - qy, mz = pz - qz;
    const float along = nx * mx + ny * my + nz * mz;
    const float tx = mx - nx * along, ty = my - ny * along, tz = mz - nz * along;
    const float slide = __builtin_sqrtf(tx * tx + ty * ty + tz * tz);
    const float kinetic = std::min(rParams.kineticFriction * push / (slide + kTinyLength), 1.0f);
    const float keep = slide <= rParams.staticFriction * push ? 1.0f : kinetic;
    rPx[i] = px - tx * keep;
    rPy[i] = py - ty * keep;
    rPz[i] = pz - tz * keep;
    rQx[i] = qx;
    rQy[i] = qy;
    rQz[i] = qz;
  }
}

[[gnu::noinline]] void VelocityKernel(const float* __restrict rPx, const float* __restrict rPy, const float* __restrict rPz,
                    const float* __restrict rQx, const float* __restrict rQy, const float* __restrict rQz,
                    float* __restrict rVx, float* __restrict rVy, float* __restrict rVz, int rCount, float rKeep) {
  for (int i = 0; i < rCount; ++i) {
    rVx[i] = (rPx[i] - rQx[i]) * rKeep;
    rVy[i] = (rPy[i] - rQy[i]) * rKeep;
    rVz[i] = (rPz[i] - rQz[i]) * rKeep;
  }
}

// Links from every grid row r of one residue (mod 4) to row r + rReach, as one run between two row
// groups: the first stored row of the run, the stored row of its partner, and the run's row count.
struct GroupRun {
  int first = 0;
  int partner = 0;
  int rows = 0;
};

GroupRun RunOf(const Body& rBody, int rResidue, int rReach) {
  GroupRun run;
  const int lastRow = rBody.rows - 1 - rReach;
  if (lastRow < rResidue) return run;
  run.first = rBody.groupStart[rResidue];
  run.partner = rBody.StoredRow(rResidue + rReach);
  run.rows = (lastRow - rResidue) / 4 + 1;
  return run;
}

}  // namespace

void Predict(Body& rBody, const glm::vec3& rGravity, float rSubstep) {
  PredictKernel(rBody.Hot(EHot::Px), rBody.Hot(EHot::Py), rBody.Hot(EHot::Pz), rBody.Hot(EHot::Qx),
                rBody.Hot(EHot::Qy), rBody.Hot(EHot::Qz), rBody.Hot(EHot::Vx), rBody.Hot(EHot::Vy),
                rBody.Hot(EHot::Vz), rBody.Hot(EHot::W), rBody.PaddedCount(), rGravity * rSubstep, rSubstep);
}

// Links between rows in one of their three shapes, for the rows of one residue: straight down the
// column (shift 0), to the next column (+1) or to the previous one (-1). The run covers whole stored
// rows, padding included; the previous-column run starts one lane late so its reads never overlap
// its writes.
void BetweenRows(Body& rBody, EHot rRest, const float* rMask, int rResidue, int rReach, int rShift,
                 float rAlphaTilde) {
  const GroupRun run = RunOf(rBody, rResidue, rReach);
  if (run.rows == 0) return;
  const Particles p = PositionsOf(rBody);
  const int pitch = rBody.pitch;
  const int skip = rShift < 0 ? 1 : 0;
  RunLinks(p.x, p.y, p.z, p.w, rBody.Hot(rRest), rMask, run.first * pitch + skip, 0, 1, run.rows * pitch - skip,
           (run.partner - run.first) * pitch + rShift, rAlphaTilde);
}

// Edges between rows: rows r = 0, 2 (mod 4) with r + 1, then r = 1, 3 (mod 4); edges along rows: the
// even columns' edges over the whole grid, then the odd ones'.
void SolveStretch(Body& rBody, float rAlphaTilde) {
  for (int residue : {0, 2, 1, 3}) BetweenRows(rBody, EHot::RestColumn, nullptr, residue, 1, 0, rAlphaTilde);
  const Particles p = PositionsOf(rBody);
  const float* restRow = rBody.Hot(EHot::RestRow);
  const float* maskRow = rBody.Hot(EHot::MaskRow);
  const int end = rBody.PaddedCount();
  for (int parity = 0; parity < 2; ++parity) {
    GridRowLinks<2, 1, 1>(p.x, p.y, p.z, p.w, restRow, maskRow, parity, GroupsBelow(parity, 2, 1, end), rAlphaTilde);
  }
}

// Both diagonals of every cell, in the colours of the edges between rows.
void SolveShear(Body& rBody, float rAlphaTilde) {
  const float* maskDiagonal = rBody.Hot(EHot::MaskDiagonal);
  const float* maskAnti = rBody.Hot(EHot::MaskAntiDiagonal);
  for (int residue : {0, 2, 1, 3}) BetweenRows(rBody, EHot::RestDiagonal, maskDiagonal, residue, 1, 1, rAlphaTilde);
  for (int residue : {0, 2, 1, 3}) BetweenRows(rBody, EHot::RestAntiDiagonal, maskAnti, residue, 1, -1, rAlphaTilde);
}

// Skip-one links, which resist folding across a particle. Between rows: rows r = 0, 1 (mod 4) with
// r + 2, then r = 2, 3 (mod 4); along rows: columns c = 0, 1 (mod 4) with c + 2, then c = 2, 3 (mod 4),
// over the whole grid.
void SolveBend(Body& rBody, float rAlphaTilde) {
  for (int residue : {0, 1, 2, 3}) BetweenRows(rBody, EHot::RestBendColumn, nullptr, residue, 2, 0, rAlphaTilde);
  const Particles p = PositionsOf(rBody);
  const float* restRow = rBody.Hot(EHot::RestBendRow);
  const float* maskRow = rBody.Hot(EHot::MaskBendRow);
  const int end = rBody.PaddedCount();
  for (int group = 0; group < 4; group += 2) {
    GridRowLinks<4, 2, 2>(p.x, p.y, p.z, p.w, restRow, maskRow, group, GroupsBelow(group, 4, 3, end), rAlphaTilde);
  }
}

// One-sided support planes. A particle below its plane is first put back as far as it came in during
// this substep (that stops it: the contact is inelastic) and friction acts on that push; any older
// depth (it started inside) is lifted out at most rMaxLift per substep, moving the substep's start too,
// so the lift adds no velocity.
void SolveContacts(Body& rBody, float rMaxLift) {
  ContactKernel(rBody.Hot(EHot::Px), rBody.Hot(EHot::Py), rBody.Hot(EHot::Pz), rBody.Hot(EHot::Qx),
                rBody.Hot(EHot::Qy), rBody.Hot(EHot::Qz), rBody.Hot(EHot::W), rBody.Hot(EHot::Sx),
                rBody.Hot(EHot::Sy), rBody.Hot(EHot::Sz), rBody.Hot(EHot::Sd), rBody.PaddedCount(),
                {rMaxLift, rBody.material.staticFriction, rBody.material.kineticFriction});
}

void UpdateVelocities(Body& rBody, float rSubstep) {
  // Explicit damping: the velocity shrinks by damping * h each substep (never reversing).
  const float keep = std::max(1.0f - rBody.material.damping * rSubstep, 0.0f) / rSubstep;
  VelocityKernel(rBody.Hot(EHot::Px), rBody.Hot(EHot::Py), rBody.Hot(EHot::Pz), rBody.Hot(EHot::Qx),
                 rBody.Hot(EHot::Qy), rBody.Hot(EHot::Qz), rBody.Hot(EHot::Vx), rBody.Hot(EHot::Vy),
                 rBody.Hot(EHot::Vz), rBody.PaddedCount(), keep);
}

}  // namespace clothsim
