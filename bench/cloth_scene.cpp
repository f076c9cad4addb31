/*
 * Builds the cloth benchmark's geometry and scores a settled sheet. The start pose, rest grid and
 * spread sheets all derive from one SceneSetup. QualityMeter calls the same functions for its
 * reference positions and support, so a run has to start from them for its figures to compare.
 * Measure gathers the figures and ReportQuality scales them for printing.
 */
#include "cloth_scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace clothbench {

// The rotation acts first and the shift second, so lift is the height of local points at y = 0, z
// = 0. A point at z = 1.5 starts about 1.5 * sin(4 degrees) = 0.105 higher.
glm::mat4 SheetStart(const SceneSetup& rScene) {
  // Half over the spread sheets (when there are any), a few centimetres above their top, tilted 4
  // degrees so the far end comes down last.
  const float lift = rScene.support == ESupport::TwoSheets ? 0.05f + 2.0f * kThickness : 0.05f;
  return glm::rotate(glm::translate(glm::mat4(1.0f), {0.32f, lift, 0.47f}), glm::radians(-4.0f), glm::vec3(1, 0, 0));
}

std::vector<glm::vec3> RestLocal(const SceneSetup& rScene) {
  return clothsim::MakeFlatGrid(rScene.rows, rScene.columns, kCell);
}

std::vector<FlatSheet> SpreadSheets(const SceneSetup& rScene) {
  if (rScene.support == ESupport::Surface) return {};
  // Sized by the constants, not by rScene's rows and columns: 20 * 0.05 = 1.0 by 30 * 0.05 = 1.5.
  const float sizeX = kCell * static_cast<float>(kColumns - 1);
  const float sizeZ = kCell * static_cast<float>(kRows - 1);
  // Each sheet's mid-surface lies half a thickness over what is under it, plus half its own.
  return {FlatSheet{{0.0f, 0.5f * kThickness, 0.0f}, sizeX, sizeZ},
          FlatSheet{{0.0f, 1.5f * kThickness, 0.0f}, sizeX, sizeZ}};
}

// Looks only to later rows and columns, so no pair is added twice. A 31 by 21 sheet gets 620 + 630
// edges, 1200 diagonals and 589 + 609 bends.
std::vector<Link> SheetLinks(int rRows, int rColumns) {
  std::vector<Link> links;
  const auto at = [rColumns](int rR, int rC) { return rR * rColumns + rC; };
  for (int r = 0; r < rRows; ++r) {
    for (int c = 0; c < rColumns; ++c) {
      if (c + 1 < rColumns) links.push_back({at(r, c), at(r, c + 1), false});
      if (r + 1 < rRows) links.push_back({at(r, c), at(r + 1, c), false});
      if (r + 1 < rRows && c + 1 < rColumns) {
        links.push_back({at(r, c), at(r + 1, c + 1), false});
        links.push_back({at(r, c + 1), at(r + 1, c), false});
      }
      if (c + 2 < rColumns) links.push_back({at(r, c), at(r, c + 2), true});
      if (r + 2 < rRows) links.push_back({at(r, c), at(r + 2, c), true});
    }
  }
  return links;
}

QualityMeter::QualityMeter(const SceneSetup& rScene) : mSpec(rScene), mSupport(0.0f) {
  const glm::mat4 start = SheetStart(rScene);
  for (const glm::vec3& p : RestLocal(rScene)) mRestWorld.emplace_back(start * glm::vec4(p, 1.0f));
  for (const FlatSheet& sheet : SpreadSheets(rScene)) {
    const glm::vec3 c = sheet.corner;
    const std::vector<glm::vec3> quad = {
        c, {c.x + sheet.sizeX, c.y, c.z}, {c.x + sheet.sizeX, c.y, c.z + sheet.sizeZ}, {c.x, c.y, c.z + sheet.sizeZ}};
    // This corner order gives both triangles a normal along +y.
    mSupport.AddMesh(quad, std::vector<uint32_t>{0, 3, 1, 1, 3, 2});
  }
}

// The two position sets must lie one kStep apart, since that is the interval passed for the speed.
SettleQuality QualityMeter::Measure(const std::vector<glm::vec3>& rBeforeLastStep,
                                    const std::vector<glm::vec3>& rSettled) const {
  SettleQuality quality;
  quality.strain = clothsim::MaxEdgeStrain(rSettled, mRestWorld, mSpec.rows, mSpec.columns);
  const clothsim::Clearance clearance = clothsim::MeasureClearance(rSettled, mSupport);
  quality.clearanceMin = clearance.min;
  quality.clearanceMean = clearance.mean;
  quality.below = clearance.below;
  quality.speed = clothsim::MaxSpeed(rBeforeLastStep, rSettled, kStep);
  return quality;
}

void ReportQuality(benchmark::State& rState, const SettleQuality& rQuality) {
  rState.counters["strain_%"] = 100.0 * rQuality.strain;
  rState.counters["clear_min_mm"] = 1000.0 * rQuality.clearanceMin;
  rState.counters["clear_mean_mm"] = 1000.0 * rQuality.clearanceMean;
  rState.counters["below"] = rQuality.below;
  rState.counters["speed_mm/s"] = 1000.0 * rQuality.speed;
}

}  // namespace clothbench
