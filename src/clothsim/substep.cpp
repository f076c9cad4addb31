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
// stop vectorising. On x86-64 each is also built for AVX-512 and AVX2 and picked when the program
// loads, by the CPU it runs on; those forms compute the same bits as the baseline one (contraction
// is off, so no fused multiply-add is formed), only with wider vectors. Sanitiser builds keep one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define CLOTHSIM_KERNEL [[gnu::noinline, gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define CLOTHSIM_KERNEL [[gnu::noinline]]
#endif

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

// Runs of links: for each of rRuns runs starting rRunStep apart from rFirst, rCount links from
// consecutive particles a to a + rOffset. The caller picks runs whose links share no particle and
// whose two ends lie in different blocks, so a run never reads what it writes. Padding lanes either
// join two fixed padding particles (w 0) or are masked off (rMask; nullptr: no mask).
CLOTHSIM_KERNEL void RunLinks(float* __restrict rX, float* __restrict rY, float* __restrict rZ,
                              const float* __restrict rW, const float* __restrict rRest,
                              const float* __restrict rMask, int rFirst, int rRunStep, int rRuns, int rCount,
                              int rOffset, float rAlphaTilde) {
  for (int run = 0; run < rRuns; ++run) {
    const int first = rFirst + run * rRunStep;
    if (rMask != nullptr) {
      for (int a = first; a < first + rCount; ++a) {
        SolveLink(rX, rY, rZ, rW, a, a + rOffset, rRest[a], rMask[a], rAlphaTilde);
      }
    } else {
      for (int a = first; a < first + rCount; ++a) {
        SolveLink(rX, rY, rZ, rW, a, a + rOffset, rRest[a], 1.0f, rAlphaTilde);
      }
    }
  }
}

// Draws the velocities of particles a and b together by rShare of their difference, mass-weighted.
[[gnu::always_inline]] inline void DampLink(float* __restrict rVx, float* __restrict rVy, float* __restrict rVz,
                                            const float* __restrict rW, int rA, int rB, float rShare) {
  const float wa = rW[rA], wb = rW[rB];
  const float share = rShare / (wa + wb + kTinyWeight);
  const float dx = rVx[rB] - rVx[rA], dy = rVy[rB] - rVy[rA], dz = rVz[rB] - rVz[rA];
  rVx[rA] += wa * share * dx;
  rVy[rA] += wa * share * dy;
  rVz[rA] += wa * share * dz;
  rVx[rB] -= wb * share * dx;
  rVy[rB] -= wb * share * dy;
  rVz[rB] -= wb * share * dz;
}

// Relative velocity damping along runs of links laid out as for RunLinks.
CLOTHSIM_KERNEL void DampKernel(float* __restrict rVx, float* __restrict rVy, float* __restrict rVz,
                                const float* __restrict rW, const float* __restrict rMask, int rFirst, int rRunStep,
                                int rRuns, int rCount, int rOffset, float rShare) {
  for (int run = 0; run < rRuns; ++run) {
    const int first = rFirst + run * rRunStep;
    if (rMask != nullptr) {
      for (int a = first; a < first + rCount; ++a) DampLink(rVx, rVy, rVz, rW, a, a + rOffset, rMask[a] * rShare);
    } else {
      for (int a = first; a < first + rCount; ++a) DampLink(rVx, rVy, rVz, rW, a, a + rOffset, rShare);
    }
  }
}

CLOTHSIM_KERNEL void PredictKernel(float* __restrict rPx, float* __restrict rPy, float* __restrict rPz,
                                   float* __restrict rQx, float* __restrict rQy, float* __restrict rQz,
                                   float* __restrict rVx, float* __restrict rVy, float* __restrict rVz,
                                   const float* __restrict rW, int rCount, glm::vec3 rGravityStep, float rStep) {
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

CLOTHSIM_KERNEL void ContactKernel(float* __restrict rPx, float* __restrict rPy, float* __restrict rPz,
                                   float* __restrict rQx, float* __restrict rQy, float* __restrict rQz,
                                   const float* __restrict rW, const float* __restrict rSx,
                                   const float* __restrict rSy, const float* __restrict rSz,
                                   const float* __restrict rSd, int rCount, ContactParams rParams) {
  for (int i = 0; i < rCount; ++i) {
    const float free = rW[i] > 0.0f ? 1.0f : 0.0f;
    const float nx = rSx[i], ny = rSy[i], nz = rSz[i], d = rSd[i];
    const float height = nx * rPx[i] + ny * rPy[i] + nz * rPz[i];
    const float startHeight = nx * rQx[i] + ny * rQy[i] + nz * rQz[i];
    const float push = std::max(std::min(d, startHeight) - height, 0.0f) * free;
    const float lift = std::min(std::max(d - (height + push), 0.0f), rParams.maxLift) * free;
    // Friction acts on the substep's move along the plane (push and lift run along the normal, so
    // they leave it alone): held when it lies within the static cone of the push, else shortened by
    // the kinetic share.
    const float along = height - startHeight;
    const float tx = rPx[i] - rQx[i] - nx * along;
    const float ty = rPy[i] - rQy[i] - ny * along;
    const float tz = rPz[i] - rQz[i] - nz * along;
    const float slide = __builtin_sqrtf(tx * tx + ty * ty + tz * tz);
    const float kinetic = std::min(rParams.kineticFriction * push / (slide + kTinyLength), 1.0f);
    const float keep = slide <= rParams.staticFriction * push ? 1.0f : kinetic;
    const float normal = push + lift;
    rPx[i] += nx * normal - tx * keep;
    rPy[i] += ny * normal - ty * keep;
    rPz[i] += nz * normal - tz * keep;
    rQx[i] += nx * lift;
    rQy[i] += ny * lift;
    rQz[i] += nz * lift;
  }
}

CLOTHSIM_KERNEL void VelocityKernel(const float* __restrict rPx, const float* __restrict rPy,
                                    const float* __restrict rPz, const float* __restrict rQx,
                                    const float* __restrict rQy, const float* __restrict rQz, float* __restrict rVx,
                                    float* __restrict rVy, float* __restrict rVz, int rCount, float rKeep) {
  for (int i = 0; i < rCount; ++i) {
    rVx[i] = (rPx[i] - rQx[i]) * rKeep;
    rVy[i] = (rPy[i] - rQy[i]) * rKeep;
    rVz[i] = (rPz[i] - rQz[i]) * rKeep;
  }
}

// The stored rows of the links from every grid row r of one residue (mod 4) to row r + rReach: the
// first stored row, its partner's, and how many rows.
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

// Where column c + rShift lies from column c, for c in column group rGroup: the offset in the hot
// arrays between the two particles of one row.
int ColumnOffset(const Body& rBody, int rGroup, int rShift) {
  const int target = rGroup + rShift;
  const int group = (target % 4 + 4) % 4;
  const int entry = target < 0 ? -1 : target / 4;
  return (group - rGroup) * rBody.groupStride + entry;
}

// Links from rows r of one residue to rows r + rReach, at column c + rShift (-1, 0, +1): one run per
// span of column groups that share the partner offset, handed to rRun(first, run step, runs, count,
// offset) of a kernel.
template <class TRun>
void BetweenRows(const Body& rBody, int rResidue, int rReach, int rShift, const TRun& rRun) {
  const GroupRun run = RunOf(rBody, rResidue, rReach);
  if (run.rows == 0) return;
  const int stride = rBody.groupStride;
  const int rowOffset = (run.partner - run.first) * rBody.groupColumns;
  const int count = run.rows * rBody.groupColumns;
  const int start = run.first * rBody.groupColumns;
  // Column groups [from, to) share one offset; the group that wraps round to the next or previous
  // entry of its row gets its own loop.
  int from = 0;
  while (from < 4) {
    const int offset = ColumnOffset(rBody, from, rShift);
    int to = from + 1;
    while (to < 4 && ColumnOffset(rBody, to, rShift) == offset) ++to;
    rRun(from * stride + start, stride, to - from, count, offset + rowOffset);
    from = to;
  }
}

// Links along rows, from the columns of group rGroup to column c + rReach, over every row.
template <class TRun>
void AlongRows(const Body& rBody, int rGroup, int rReach, const TRun& rRun) {
  rRun(rGroup * rBody.groupStride, 0, 1, rBody.rows * rBody.groupColumns, ColumnOffset(rBody, rGroup, rReach));
}

// A run of distance links of one family (its rest lengths and mask) on the body's positions.
auto DistanceRun(Body& rBody, EHot rRest, const float* rMask, float rAlphaTilde) {
  const Particles p = PositionsOf(rBody);
  const float* rest = rBody.Hot(rRest);
  return [=](int rFirst, int rRunStep, int rRuns, int rCount, int rOffset) {
    RunLinks(p.x, p.y, p.z, p.w, rest, rMask, rFirst, rRunStep, rRuns, rCount, rOffset, rAlphaTilde);
  };
}

}  // namespace

void Predict(Body& rBody, const glm::vec3& rGravity, float rSubstep) {
  PredictKernel(rBody.Hot(EHot::Px), rBody.Hot(EHot::Py), rBody.Hot(EHot::Pz), rBody.Hot(EHot::Qx),
                rBody.Hot(EHot::Qy), rBody.Hot(EHot::Qz), rBody.Hot(EHot::Vx), rBody.Hot(EHot::Vy),
                rBody.Hot(EHot::Vz), rBody.Hot(EHot::W), rBody.SlotCount(), rGravity * rSubstep, rSubstep);
}

// Edges between rows: rows r = 0, 2 (mod 4) with r + 1, then r = 1, 3 (mod 4); edges along rows:
// columns c = 0, 2 (mod 4) with c + 1, then c = 1, 3 (mod 4).
void SolveStretch(Body& rBody, float rAlphaTilde) {
  const auto columns = DistanceRun(rBody, EHot::RestColumn, nullptr, rAlphaTilde);
  for (int residue : {0, 2, 1, 3}) BetweenRows(rBody, residue, 1, 0, columns);
  const auto rows = DistanceRun(rBody, EHot::RestRow, rBody.Hot(EHot::MaskRow), rAlphaTilde);
  for (int group : {0, 2, 1, 3}) AlongRows(rBody, group, 1, rows);
}

// Both diagonals of every cell, in the colours of the edges between rows.
void SolveShear(Body& rBody, float rAlphaTilde) {
  const auto diagonals = DistanceRun(rBody, EHot::RestDiagonal, rBody.Hot(EHot::MaskDiagonal), rAlphaTilde);
  for (int residue : {0, 2, 1, 3}) BetweenRows(rBody, residue, 1, 1, diagonals);
  const auto antiDiagonals = DistanceRun(rBody, EHot::RestAntiDiagonal, rBody.Hot(EHot::MaskAntiDiagonal), rAlphaTilde);
  for (int residue : {0, 2, 1, 3}) BetweenRows(rBody, residue, 1, -1, antiDiagonals);
}

// Skip-one links, which resist folding across a particle. Between rows: rows r = 0, 1 (mod 4) with
// r + 2, then r = 2, 3 (mod 4); along rows: columns c = 0, 1 (mod 4) with c + 2, then c = 2, 3 (mod 4).
void SolveBend(Body& rBody, float rAlphaTilde) {
  const auto columns = DistanceRun(rBody, EHot::RestBendColumn, nullptr, rAlphaTilde);
  for (int residue : {0, 1, 2, 3}) BetweenRows(rBody, residue, 2, 0, columns);
  const auto rows = DistanceRun(rBody, EHot::RestBendRow, rBody.Hot(EHot::MaskBendRow), rAlphaTilde);
  for (int group : {0, 1, 2, 3}) AlongRows(rBody, group, 2, rows);
}

// Internal friction: the velocities of neighbours along the grid's edges draw together by rShare of
// their difference, edge after edge (mass-weighted, so momentum is kept and a fixed particle keeps
// its own). A sheet moving as a whole
// keeps its speed; a sheet vibrating in itself (a string hanging over an edge) calms down.
void DampRelative(Body& rBody, float rShare) {
  if (rShare <= 0.0f) return;
  float* vx = rBody.Hot(EHot::Vx);
  float* vy = rBody.Hot(EHot::Vy);
  float* vz = rBody.Hot(EHot::Vz);
  const float* w = rBody.Hot(EHot::W);
  const auto run = [&](const float* rMask) {
    return [=](int rFirst, int rRunStep, int rRuns, int rCount, int rOffset) {
      DampKernel(vx, vy, vz, w, rMask, rFirst, rRunStep, rRuns, rCount, rOffset, rShare);
    };
  };
  const auto columns = run(nullptr);
  for (int residue : {0, 2, 1, 3}) BetweenRows(rBody, residue, 1, 0, columns);
  const auto rows = run(rBody.Hot(EHot::MaskRow));
  for (int group : {0, 2, 1, 3}) AlongRows(rBody, group, 1, rows);
}

// One-sided support planes. A particle below its plane is first put back as far as it came in during
// this substep (that stops it: the contact is inelastic) and friction acts on that push; any older
// depth (it started inside) is lifted out at most rMaxLift per substep, moving the substep's start too,
// so the lift adds no velocity.
void SolveContacts(Body& rBody, float rMaxLift) {
  ContactKernel(rBody.Hot(EHot::Px), rBody.Hot(EHot::Py), rBody.Hot(EHot::Pz), rBody.Hot(EHot::Qx),
                rBody.Hot(EHot::Qy), rBody.Hot(EHot::Qz), rBody.Hot(EHot::W), rBody.Hot(EHot::Sx),
                rBody.Hot(EHot::Sy), rBody.Hot(EHot::Sz), rBody.Hot(EHot::Sd), rBody.SlotCount(),
                {rMaxLift, rBody.material.staticFriction, rBody.material.kineticFriction});
}

void UpdateVelocities(Body& rBody, float rSubstep) {
  // Explicit damping: the velocity shrinks by damping * h each substep (never reversing).
  const float keep = std::max(1.0f - rBody.material.damping * rSubstep, 0.0f) / rSubstep;
  VelocityKernel(rBody.Hot(EHot::Px), rBody.Hot(EHot::Py), rBody.Hot(EHot::Pz), rBody.Hot(EHot::Qx),
                 rBody.Hot(EHot::Qy), rBody.Hot(EHot::Qz), rBody.Hot(EHot::Vx), rBody.Hot(EHot::Vy),
                 rBody.Hot(EHot::Vz), rBody.SlotCount(), keep);
}

}  // namespace clothsim
