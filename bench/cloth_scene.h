// The cloth benchmark's scene, shared by our solver and the Bullet peer so both settle the same sheet
// on the same supports and are measured the same way. The sheet is the game's default: 31 rows of 21
// particles, 0.05 apart, dropped from a few centimetres with one end higher, settling for the game's
// 0.3 s (15 steps of 0.02 s). Supports: the bare work surface, or two spread sheets stacked flat on
// it (one footprint, so Bullet can take them as boxes), the new sheet half over them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "clothsim/clothsim.h"

namespace clothbench {

constexpr int kRows = 31;
constexpr int kColumns = 21;
constexpr float kCell = 0.05f;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 15;
constexpr float kThickness = 0.005f;
constexpr float kParticleMass = 0.0004f;

enum class ESupport { Surface, TwoSheets };

// One spread sheet lying flat: its footprint corner, size and the height of its mid-surface.
struct FlatSheet {
  glm::vec3 corner;  // x, z of the corner; y the mid-surface height
  float sizeX, sizeZ;
};

struct SceneSetup {
  ESupport support = ESupport::Surface;
  int rows = kRows;
  int columns = kColumns;
};

// Where the sheet under test starts, and the sheets under it.
glm::mat4 SheetStart(const SceneSetup& rScene);
std::vector<glm::vec3> RestLocal(const SceneSetup& rScene);
std::vector<FlatSheet> SpreadSheets(const SceneSetup& rScene);
// Every link the sheet has (row and column edges, both diagonals, skip-one bends): pairs of grid
// indices, and which are bends.
struct Link {
  int a, b;
  bool bend;
};
std::vector<Link> SheetLinks(int rRows, int rColumns);

// The settled sheet measured against the scene's supports.
struct SettleQuality {
  float strain = 0.0f;          // worst grid edge stretch, fraction
  float clearanceMin = 0.0f;    // metres over the support
  float clearanceMean = 0.0f;
  int below = 0;                // particles under their support
  float speed = 0.0f;           // fastest particle over the last step, m/s
};

class QualityMeter {
 public:
  explicit QualityMeter(const SceneSetup& rScene);
  SettleQuality Measure(const std::vector<glm::vec3>& rBeforeLastStep, const std::vector<glm::vec3>& rSettled) const;

 private:
  SceneSetup mSpec;
  std::vector<glm::vec3> mRestWorld;
  clothsim::SupportField mSupport;
};

void ReportQuality(benchmark::State& rState, const SettleQuality& rQuality);

}  // namespace clothbench
