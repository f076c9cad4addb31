// The cloth sheet and its spiral: the grid ClothMeshCreate builds (layout, winding, texture
// coordinates, empty sides), and the roll's spiral for a count of segments (flat for 0 and below, the
// bends at known rows, the size of a fully rolled sheet, and the same bits as turning every vertex
// the way the rule is written).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include <glm/glm.hpp>

#include "cloth_gameplay/cloth_mesh_create.h"
#include "cloth_gameplay/cloth_spiral.h"
#include "engine/scene3d/mesh_holder.h"
#include "world_fixture.h"

namespace gametest {
namespace {

using Sheet = std::vector<glm::vec3>;

// The rule as written: a fresh array each time, every vertex of the last j rows turned about its
// pivot of row R - 1 - j, for j = S down to 1.
Sheet RollByTheRule(const Sheet& rFlat, int rColumns, int rCount) {
  Sheet cur(rFlat.size());
  for (size_t i = 0; i < rFlat.size(); ++i) cur[i] = rFlat[i];
  const int rows = static_cast<int>(rFlat.size()) / rColumns;
  for (int j = rCount; j >= 1; --j) {
    const float theta = glm::radians(3.0f * static_cast<float>(j + 1) - 120.0f);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const int pivot = rows - 1 - j;
    for (int r = rows - j; r < rows; ++r) {
      for (int col = rColumns - 1; col >= 0; --col) {
        const glm::vec3 q = cur[static_cast<size_t>(pivot * rColumns + col)];
        glm::vec3& p = cur[static_cast<size_t>(r * rColumns + col)];
        const glm::vec3 d = p - q;
        p = q + glm::vec3(d.x, d.y * c - d.z * s, d.y * s + d.z * c);
      }
    }
  }
  return cur;
}

Sheet Rolled(const Sheet& rFlat, int rColumns, int rCount) {
  ClothSpiral spiral;
  spiral.SetSheet(rFlat, rColumns);
  Sheet out(rFlat.size());
  spiral.Build(rCount, 120.0f, 3.0f, out);
  return out;
}

bool SameBits(const Sheet& rA, const Sheet& rB) {
  return rA.size() == rB.size() && std::memcmp(rA.data(), rB.data(), rA.size() * sizeof(glm::vec3)) == 0;
}

// --- the grid ---

class ClothGrid : public enginetest::WorldTest {
 protected:
  eng::Mesh& Build(int rLength, int rWidth) {
    eng::SceneObject& object = world.CreateObject("Sheet");
    object.AddComponent<eng::MeshHolder>();
    ClothMeshCreate& maker = object.AddComponent<ClothMeshCreate>();
    maker.length = rLength;
    maker.width = rWidth;
    Frame();
    EXPECT_TRUE(maker.IsBuilt());
    return object.GetComponent<eng::MeshHolder>()->GetMesh();
  }
};

TEST_F(ClothGrid, TwoCellsAcrossOneRowGiveTheSixVerticesAndTheTwelveIndicesOfTheLayout) {
  const eng::Mesh& mesh = Build(1, 2);
  ASSERT_EQ(mesh.VertexCount(), 6);
  const std::vector<glm::vec3> expected = {{0, 0, 0}, {0.05f, 0, 0}, {0.1f, 0, 0}, {0, 0, 0.05f}, {0.05f, 0, 0.05f}, {0.1f, 0, 0.05f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(glm::distance(mesh.Positions()[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]), 0.0f, 1e-6f) << i;
  }
  const std::vector<uint32_t> indices(mesh.Triangles().begin(), mesh.Triangles().end());
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
  EXPECT_EQ(mesh.Uvs()[2], glm::vec2(1.0f, 0.0f));
  EXPECT_EQ(mesh.Uvs()[3], glm::vec2(0.0f, 1.0f));
}

TEST_F(ClothGrid, EveryCellStartsAtItsLowerLeftCornerGoesUpThenRightAndFacesUp) {
  const int length = 30;
  const int width = 20;
  const eng::Mesh& mesh = Build(length, width);
  ASSERT_EQ(mesh.VertexCount(), (length + 1) * (width + 1));
  const auto triangles = mesh.Triangles();
  ASSERT_EQ(triangles.size(), static_cast<size_t>(length * width * 6));
  for (int i = 0; i < length; ++i) {
    for (int j = 0; j < width; ++j) {
      const size_t first = static_cast<size_t>((i * width + j) * 6);
      const uint32_t corner = static_cast<uint32_t>(i * (width + 1) + j);
      EXPECT_EQ(triangles[first], corner);
      EXPECT_EQ(triangles[first + 1], corner + static_cast<uint32_t>(width) + 1);  // the corner above it
      EXPECT_EQ(triangles[first + 2], corner + 1);                                  // the corner to its right
    }
  }
  for (const glm::vec3& normal : mesh.Normals()) EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
  const glm::vec3 far = mesh.Positions().back();
  EXPECT_NEAR(far.x, 1.0f, 1e-6f);  // 1.0 by 1.5 with the defaults
  EXPECT_NEAR(far.z, 1.5f, 1e-6f);
}

TEST_F(ClothGrid, ASideWithoutCellsHasVerticesButNoTrianglesAndNoNaNCoordinates) {
  for (const auto& [length, width] : {std::pair{0, 4}, std::pair{3, 0}, std::pair{0, 0}}) {
    const eng::Mesh& mesh = Build(length, width);
    EXPECT_EQ(mesh.VertexCount(), (length + 1) * (width + 1));
    EXPECT_TRUE(mesh.Triangles().empty());
    for (const glm::vec2& uv : mesh.Uvs()) EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
  }
}

// --- the spiral ---

TEST(ClothSpiralShape, ACountOfZeroOrBelowIsExactlyTheFlatSheet) {
  const Sheet flat = ClothMeshCreate::GridPositions(30, 20);
  for (int count : {0, -1, -30}) EXPECT_TRUE(SameBits(Rolled(flat, 21, count), flat)) << count;
}

// The bend at row p is the turn from segment (p-1, p) to (p, p+1) about +x, in degrees.
double BendAt(const Sheet& rSheet, int rColumns, int rRow) {
  const auto zy = [&](int rR) {
    const glm::vec3 v = rSheet[static_cast<size_t>(rR * rColumns)];
    return std::complex<double>(v.z, v.y);
  };
  const std::complex<double> before = zy(rRow) - zy(rRow - 1);
  const std::complex<double> after = zy(rRow + 1) - zy(rRow);
  // A turn by theta about x maps z + iy to (z + iy) e^{-i theta}.
  double degrees = glm::degrees(std::arg(before) - std::arg(after));
  while (degrees > 180.0) degrees -= 360.0;
  while (degrees < -180.0) degrees += 360.0;
  return degrees;
}

TEST(ClothSpiralShape, TheBendAtTheRowERowsBeforeTheFreeEndIsThreeTimesEPlusOneLessOneHundredTwenty) {
  const Sheet rolled = Rolled(ClothMeshCreate::GridPositions(30, 20), 21, 29);
  struct Bend {
    int row;
    double degrees;
  };
  // R = 31 rows; row p bends by 3 (e + 1) - 120 with e = 30 - p.
  for (const Bend bend : {Bend{1, -30.0}, Bend{2, -33.0}, Bend{15, -72.0}, Bend{28, -111.0}, Bend{29, -114.0}}) {
    EXPECT_NEAR(BendAt(rolled, 21, bend.row), bend.degrees, 1e-3) << "row " << bend.row;
  }
  // Before row 1 the sheet lies flat, as it was.
  EXPECT_EQ(rolled[0], glm::vec3(0.0f));
  EXPECT_EQ(rolled[21], glm::vec3(0.0f, 0.0f, 0.05f));
}

TEST(ClothSpiralShape, AFullyRolledDefaultSheetIsARollAbout015HighAnd013DeepAtTheFixedEnd) {
  const Sheet rolled = Rolled(ClothMeshCreate::GridPositions(30, 20), 21, 29);
  glm::vec3 low(1e9f);
  glm::vec3 high(-1e9f);
  for (const glm::vec3& v : rolled) {
    low = glm::min(low, v);
    high = glm::max(high, v);
  }
  EXPECT_NEAR(high.y - low.y, 0.15f, 0.015f);
  EXPECT_NEAR(high.z - low.z, 0.13f, 0.015f);
  EXPECT_GE(low.y, -1e-6f);  // on the +y side of the sheet's plane
  EXPECT_NEAR(high.x - low.x, 1.0f, 1e-6f);  // columns keep their x
}

TEST(ClothSpiralShape, TheGentlerOuterBendsComeOffFirstSoTheRollShrinksTowardTheFreeEnd) {
  const Sheet flat = ClothMeshCreate::GridPositions(30, 20);
  float previousHeight = 1e9f;
  for (int count = 29; count >= 1; count -= 4) {
    const Sheet rolled = Rolled(flat, 21, count);
    float top = 0.0f;
    for (const glm::vec3& v : rolled) top = std::max(top, v.y);
    EXPECT_LT(top, previousHeight + 1e-6f) << count;
    previousHeight = top;
    // Up to row R - 1 - S the sheet is still flat.
    EXPECT_EQ(rolled[static_cast<size_t>((30 - count) * 21)], flat[static_cast<size_t>((30 - count) * 21)]);
  }
}

struct SheetCase {
  const char* name;
  Sheet flat;
  int columns;
  bool oneColumn;  // the sheet takes the one-column path
};

void PrintTo(const SheetCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

Sheet Bumpy() {
  Sheet sheet = ClothMeshCreate::GridPositions(12, 5);
  for (size_t i = 0; i < sheet.size(); ++i) sheet[i] += glm::vec3(0.001f * static_cast<float>(i % 3), 0.002f * static_cast<float>(i % 5), 0.0f);
  return sheet;
}

Sheet Moved() {
  Sheet sheet = ClothMeshCreate::GridPositions(30, 20);
  for (glm::vec3& v : sheet) v += glm::vec3(-0.37f, 0.21f, 1.3f);
  return sheet;
}

class ClothSpiralBits : public ::testing::TestWithParam<SheetCase> {};

TEST_P(ClothSpiralBits, EveryCountGivesTheBitsOfTurningEveryVertexByTheRule) {
  const SheetCase& sheet = GetParam();
  ClothSpiral spiral;
  spiral.SetSheet(sheet.flat, sheet.columns);
  EXPECT_EQ(spiral.TurnsOneColumn(), sheet.oneColumn);
  const int rows = static_cast<int>(sheet.flat.size()) / sheet.columns;
  Sheet out(sheet.flat.size());
  // Up to the count past the last row that a roll-back reaches and beyond, in an order that reuses
  // the output array, as a roll does.
  for (int count : {rows - 2, 0, 1, rows / 2, rows - 1, -3, 3, rows - 3}) {
    spiral.Build(count, 120.0f, 3.0f, out);
    EXPECT_TRUE(SameBits(out, RollByTheRule(sheet.flat, sheet.columns, std::min(count, rows - 1)))) << "count " << count;
  }
}

INSTANTIATE_TEST_SUITE_P(Game, ClothSpiralBits,
                         ::testing::Values(SheetCase{"default grid", ClothMeshCreate::GridPositions(30, 20), 21, true},
                                           SheetCase{"narrow long grid", ClothMeshCreate::GridPositions(40, 3), 4, true},
                                           SheetCase{"moved grid", Moved(), 21, true},
                                           SheetCase{"bumpy sheet", Bumpy(), 6, false}));

TEST(ClothSpiralShape, ACountPastTheLastRowRollsTheWholeSheetAndReadsNothingOutside) {
  const Sheet flat = ClothMeshCreate::GridPositions(5, 2);
  const Sheet whole = Rolled(flat, 3, 5);
  EXPECT_TRUE(SameBits(Rolled(flat, 3, 40), whole));
  EXPECT_EQ(whole[0], flat[0]);  // row 0, the fixed end, never moves
}

}  // namespace
}  // namespace gametest
