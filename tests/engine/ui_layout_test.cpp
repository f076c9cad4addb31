// Layout groups: a row and a grid placing their active children with spacing, padding and alignment.
#include <vector>

#include <gtest/gtest.h>

#include "ui_test_fixture.h"

namespace enginetest {
namespace {

// A child's box in its parent's local space (layout children are neither rotated nor scaled).
eng::UiBox BoxInParent(eng::SceneObject& rChild) {
  eng::UiBox box = Must(eng::UiRect::Of(rChild), "rect").LocalBox();
  box.min += glm::vec2(rChild.GetTransform().LocalPosition());
  return box;
}

glm::vec2 TopLeft(eng::SceneObject& rChild) {
  const eng::UiBox box = BoxInParent(rChild);
  return {box.min.x, box.Max().y};
}

class UiLayout : public UiTest {
 protected:
  eng::SceneObject& Group(glm::vec2 rSize) { return Widget("Group", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, rSize}); }
  eng::SceneObject& Child(eng::SceneObject& rGroup, const char* rName, glm::vec2 rSize, glm::vec2 rPivot = glm::vec2(0.5f)) {
    return Widget(rGroup, rName, {{0.5f, 0.5f}, {0.5f, 0.5f}, rPivot, {0, 0}, rSize});
  }
};

TEST_F(UiLayout, RowPlacesActiveChildrenLeftToRightWithSpacingAndPadding) {
  eng::SceneObject& group = Group({1000, 200});
  eng::SceneObject& a = Child(group, "A", {100, 50});
  eng::SceneObject& b = Child(group, "B", {150, 60}, {0, 1});  // the pivot does not change the box
  eng::SceneObject& hidden = Child(group, "Hidden", {80, 80});
  eng::SceneObject& d = Child(group, "D", {200, 40});
  eng::SceneObject& plain = world.CreateObject("NoRect", &group);
  plain.GetTransform().SetLocalPosition({7, 8, 0});
  hidden.SetActive(false);

  auto& row = group.AddComponent<eng::UiHorizontalLayout>();
  ASSERT_TRUE(row.SetPadding({20, 0, 10, 0}));
  ASSERT_TRUE(row.SetSpacing(15));

  EXPECT_EQ(TopLeft(a), glm::vec2(-480, 90));
  EXPECT_EQ(TopLeft(b), glm::vec2(-365, 90));
  EXPECT_EQ(TopLeft(d), glm::vec2(-200, 90));  // the inactive child takes no room
  EXPECT_EQ(BoxInParent(b).size, glm::vec2(150, 60));
  EXPECT_EQ(TopLeft(hidden), glm::vec2(-40, 40));  // untouched, still centred
  EXPECT_EQ(plain.GetTransform().LocalPosition(), glm::vec3(7, 8, 0));

  // Centred: the row (480 wide) sits in the middle of the padded 980 x 190; each child on its own.
  row.SetChildAlignment(eng::EUiAlign::MiddleCenter);
  EXPECT_EQ(TopLeft(a), glm::vec2(-230, 20));
  EXPECT_EQ(TopLeft(b), glm::vec2(-115, 25));
  EXPECT_EQ(TopLeft(d), glm::vec2(50, 15));
}

TEST_F(UiLayout, GridFillsRowsFromTheTopLeftWithFixedColumns) {
  eng::SceneObject& group = Group({700, 500});
  std::vector<eng::SceneObject*> cells;
  for (int i = 0; i < 8; ++i) cells.push_back(&Child(group, ("Cell" + std::to_string(i)).c_str(), {30, 30}));
  cells[2]->SetActive(false);
  cells.erase(cells.begin() + 2);

  auto& grid = group.AddComponent<eng::UiGridLayout>();
  ASSERT_TRUE(grid.SetPadding({5, 0, 7, 0}));
  ASSERT_TRUE(grid.SetCellSize({100, 80}));
  ASSERT_TRUE(grid.SetSpacing({10, 20}));
  ASSERT_TRUE(grid.SetColumns(3));

  EXPECT_EQ(TopLeft(*cells[0]), glm::vec2(-345, 243));
  EXPECT_EQ(TopLeft(*cells[2]), glm::vec2(-125, 243));  // end of the first row
  EXPECT_EQ(TopLeft(*cells[3]), glm::vec2(-345, 143));  // start of the second
  EXPECT_EQ(TopLeft(*cells[6]), glm::vec2(-345, 43));
  for (eng::SceneObject* cell : cells) EXPECT_EQ(BoxInParent(*cell).size, glm::vec2(100, 80)) << cell->Name();

  // As many columns as fit the padded 695 units: six.
  ASSERT_TRUE(grid.SetColumns(0));
  EXPECT_EQ(TopLeft(*cells[5]), glm::vec2(205, 243));
  EXPECT_EQ(TopLeft(*cells[6]), glm::vec2(-345, 143));
}

TEST_F(UiLayout, FlexibleGridKeepsAColumnThatFitsExactly) {
  eng::SceneObject& group = Group({320, 400});  // exactly three 100-wide cells with 10 between
  for (int i = 0; i < 4; ++i) Child(group, ("Cell" + std::to_string(i)).c_str(), {1, 1});
  auto& grid = group.AddComponent<eng::UiGridLayout>();
  ASSERT_TRUE(grid.SetSpacing({10, 10}));
  ASSERT_TRUE(grid.SetCellSize({100, 100}));
  EXPECT_EQ(TopLeft(Must(group.Child(2), "child")), glm::vec2(60, 200));
  EXPECT_EQ(TopLeft(Must(group.Child(3), "child")), glm::vec2(-160, 90));
}

struct CountCase {
  int count;
  glm::vec2 rowLast;   // top-left of the last child of a row: padding 12 / 8, 50 wide, spacing 6
  glm::vec2 gridLast;  // and of a grid of 4 columns, cells 50 x 40, spacing (6, 9), same padding
};

class UiLayoutCounts : public UiLayout, public ::testing::WithParamInterface<CountCase> {};

TEST_P(UiLayoutCounts, PlaceTheLastOfNChildren) {
  const CountCase& c = GetParam();
  eng::SceneObject& rowObject = Group({2000, 400});
  eng::SceneObject& gridObject = Widget("Grid", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {2000, 400}});
  for (int i = 0; i < c.count; ++i) {
    Child(rowObject, "R", {50, 20});
    Child(gridObject, "G", {5, 5});
  }
  auto& row = rowObject.AddComponent<eng::UiHorizontalLayout>();
  ASSERT_TRUE(row.SetPadding({12, 0, 8, 0}));
  ASSERT_TRUE(row.SetSpacing(6));
  auto& grid = gridObject.AddComponent<eng::UiGridLayout>();
  ASSERT_TRUE(grid.SetPadding({12, 0, 8, 0}));
  ASSERT_TRUE(grid.SetColumns(4));
  ASSERT_TRUE(grid.SetCellSize({50, 40}));
  ASSERT_TRUE(grid.SetSpacing({6, 9}));
  EXPECT_EQ(TopLeft(Must(rowObject.Child(c.count - 1), "child")), c.rowLast);
  EXPECT_EQ(TopLeft(Must(gridObject.Child(c.count - 1), "child")), c.gridLast);
}

INSTANTIATE_TEST_SUITE_P(UiCases, UiLayoutCounts,
                         ::testing::Values(CountCase{1, {-988, 192}, {-988, 192}}, CountCase{4, {-820, 192}, {-820, 192}},
                                           CountCase{5, {-764, 192}, {-988, 143}}, CountCase{12, {-372, 192}, {-820, 94}}));

TEST_F(UiLayout, CanvasRelaysOutTheNextFrameWhenChildrenComeAndGo) {
  eng::SceneObject& group = Group({1000, 200});
  eng::SceneObject& a = Child(group, "A", {100, 50});
  eng::SceneObject& b = Child(group, "B", {100, 50});
  auto& row = group.AddComponent<eng::UiHorizontalLayout>();
  ASSERT_TRUE(row.SetSpacing(10));
  EXPECT_EQ(TopLeft(b).x, -390.0f);

  a.SetActive(false);
  eng::SceneObject& c = Child(group, "C", {100, 50});
  Frame();
  EXPECT_EQ(TopLeft(b).x, -500.0f);
  EXPECT_EQ(TopLeft(c).x, -390.0f);
}

TEST_F(UiLayout, StripOfGridPagesIsAsWideAsThePageFormula) {
  // The store's strip: a row of 3-column grid pages; its width is
  // spacing * (pages - 1) + (2 * cell spacing + 3 * cell width) * pages + left padding.
  eng::SceneObject& strip = Widget("Strip", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {100, 0}});
  auto& row = strip.AddComponent<eng::UiHorizontalLayout>();
  ASSERT_TRUE(row.SetPadding({30, 0, 0, 0}));
  ASSERT_TRUE(row.SetSpacing(40));
  const int pages = 3;
  for (int i = 0; i < pages; ++i) {
    eng::SceneObject& page = Widget(strip, "Page", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {650, 500}});
    auto& grid = page.AddComponent<eng::UiGridLayout>();
    ASSERT_TRUE(grid.SetCellSize({200, 200}));
    ASSERT_TRUE(grid.SetSpacing({25, 25}));
    ASSERT_TRUE(grid.SetColumns(3));
    for (int j = 0; j < 6; ++j) Widget(page, "Item", {});
  }
  const float width = 40.0f * (pages - 1) + (2 * 25.0f + 3 * 200.0f) * pages + 30.0f;
  ASSERT_TRUE(RectOf(strip).SetRectWidth(width));
  Frame();
  const eng::UiBox stripBox = RectOf(strip).ScreenBox();
  const eng::UiBox lastPage = RectOf(Must(strip.Child(pages - 1), "last page")).ScreenBox();
  EXPECT_NEAR(lastPage.Max().x, stripBox.Max().x, 1e-3f);
  // The last item of the last page sits in that page's bottom-right cell.
  const eng::UiBox lastItem = RectOf(Must(Must(strip.Child(pages - 1), "last page").Child(5), "last item")).ScreenBox();
  EXPECT_NEAR(lastItem.Max().x, lastPage.Max().x, 1e-3f);
  EXPECT_NEAR(lastItem.size.x, 100.0f, 1e-3f);  // 200 units at scale 0.5
}

TEST_F(UiLayout, NegativeSettingsAreRefused) {
  eng::SceneObject& group = Group({100, 100});
  auto& grid = group.AddComponent<eng::UiGridLayout>();
  EXPECT_FALSE(grid.SetCellSize({-1, 10}));
  EXPECT_FALSE(grid.SetSpacing({0, -2}));
  EXPECT_FALSE(grid.SetColumns(-3));
  EXPECT_FALSE(grid.SetPadding({0, -1, 0, 0}));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 4);
  EXPECT_TRUE(log.Contains("layout group 'UI/Canvas/Group': cell size (-1, 10) must not be negative", eng::ELogLevel::Error));
  EXPECT_EQ(grid.CellSize(), glm::vec2(100, 100));
}

}  // namespace
}  // namespace enginetest
