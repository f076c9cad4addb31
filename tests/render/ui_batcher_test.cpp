// The UI batcher without a window: which elements share a call, and, over many random layouts, that
// every two elements that overlap on the screen are still drawn in the order they were added.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/render/ui_batcher.h"

namespace {

using eng::render::EDrawMode;
using eng::render::UiBatcher;
using eng::render::UiClip;
using eng::render::UiDrawState;

// One quad from rMin to rMax; its vertices carry rId in their colour so the output can be traced back.
eng::UiMesh Quad(glm::vec2 rMin, glm::vec2 rMax, int rId) {
  eng::UiMesh mesh;
  // The id goes into the red channel as a float, which holds small whole numbers exactly, so the
  // cast back to int restores it.
  const glm::vec4 color(static_cast<float>(rId), 0, 0, 1);
  mesh.vertices = {{rMin, {0, 0}, color}, {{rMax.x, rMin.y}, {1, 0}, color}, {rMax, {1, 1}, color}, {{rMin.x, rMax.y}, {0, 1}, color}};
  // Two triangles share the diagonal from the min corner to the max corner, so one quad gives six
  // indices.
  mesh.indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

// The elements in the order the batches draw them.
std::vector<int> DrawnOrder(const UiBatcher& rBatcher) {
  // Follows each batch's index range to the vertices and reads the id from their colour. The six
  // indices of a quad collapse into one entry, but an id that returns after another element gets a
  // second entry, which lets the random test notice a repeated draw.
  std::vector<int> order;
  for (const eng::render::UiBatch& batch : rBatcher.Batches()) {
    for (uint32_t i = batch.firstIndex; i < batch.firstIndex + batch.indexCount; ++i) {
      const int id = static_cast<int>(rBatcher.Vertices()[rBatcher.Indices()[i]].color.r);
      if (order.empty() || order.back() != id) order.push_back(id);
    }
  }
  return order;
}

struct Element {
  int texture;
  glm::vec2 min;
  glm::vec2 max;
  int clip = -1;       // index into the case's clips
  // True sends the element through AddOwn with the circle mask mode instead of Add.
  bool ownModel = false;
};

struct BatchCase {
  const char* name;
  std::vector<UiClip> clips;
  std::vector<Element> elements;
  std::vector<int> drawn;  // element ids in drawing order
  size_t batches;
};

// A new element may move back into an earlier call of the same state only if nothing drawn after
// that call overlaps it. Each case gives the expected order and the number of calls.
TEST(UiBatcher, ElementsJoinTheLatestCallOfTheirStateUnlessSomethingAfterItCoversThem) {
  const float kNan = std::nanf("");
  // In the first case, background 2 (x 200 to 300) is clear of label 1 (x 10 to 90), so it joins
  // background 0, and label 3 joins label 1: order 0, 2, 1, 3 in two calls. In the second, image 2
  // (x 50 to 150, y 20 to 30) covers part of label 1, so it can't move before it and needs a third
  // call. In the case of the clipped blocker, element 1 reaches x = 400 but its clip ends at 100,
  // so the quad at 200 may pass it.
  const std::vector<BatchCase> cases = {
      {"two buttons with labels: backgrounds, then labels", {},
       {{1, {0, 0}, {100, 50}}, {2, {10, 10}, {90, 40}}, {1, {200, 0}, {300, 50}}, {2, {210, 10}, {290, 40}}}, {0, 2, 1, 3}, 2},
      {"an image over a label after it stays after it", {},
       {{1, {0, 0}, {100, 50}}, {2, {10, 10}, {90, 40}}, {1, {50, 20}, {150, 30}}}, {0, 1, 2}, 3},
      {"an image that only covers the first background joins its call", {},
       {{1, {0, 0}, {100, 50}}, {2, {10, 10}, {40, 40}}, {1, {60, 0}, {120, 60}}}, {0, 2, 1}, 2},
      {"quads that merely touch are kept in order", {},
       {{1, {0, 0}, {100, 50}}, {2, {100, 0}, {200, 50}}, {1, {200, 0}, {300, 50}}}, {0, 1, 2}, 3},
      {"the same texture under another clip is another call", {{0, 0, 150, 100}},
       {{1, {0, 0}, {100, 50}}, {1, {0, 60}, {100, 90}, 0}, {1, {200, 0}, {300, 50}}}, {0, 2, 1}, 2},
      {"what its clip hides entirely is not drawn", {{0, 0, 50, 50}},
       {{1, {0, 0}, {40, 40}}, {1, {100, 100}, {140, 140}, 0}}, {0}, 1},
      {"only the visible part of a clipped element blocks others", {{0, 0, 100, 100}},
       {{1, {0, 0}, {50, 50}}, {2, {0, 0}, {400, 50}, 0}, {1, {200, 0}, {300, 50}}}, {0, 2, 1}, 2},
      {"a circle mask is a call of its own and others may pass it", {},
       {{1, {0, 0}, {100, 50}}, {1, {0, 100}, {100, 150}, -1, true}, {1, {200, 0}, {300, 50}}}, {0, 2, 1}, 2},
      {"an element whose place is not a number joins nothing and nothing passes it", {},
       {{1, {0, 0}, {100, 50}}, {2, {kNan, 0}, {10, 10}}, {1, {200, 0}, {300, 50}}}, {0, 1, 2}, 3},
  };
  // One batcher serves all the cases, so anything that Begin left over from the case before would
  // show up as extra elements or batches.
  UiBatcher batcher;
  for (const BatchCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    batcher.Begin();
    // A case numbers its clips from 0, while the draw state needs the index the batcher returned,
    // so this list translates between them.
    std::vector<int> clipIds;
    for (const UiClip& clip : entry.clips) clipIds.push_back(batcher.AddClip(clip));
    for (size_t id = 0; id < entry.elements.size(); ++id) {
      const Element& element = entry.elements[id];
      const UiDrawState state{static_cast<GLuint>(element.texture), element.ownModel ? EDrawMode::CircleMask : EDrawMode::Sprite,
                              element.clip < 0 ? -1 : clipIds[static_cast<size_t>(element.clip)]};
      const eng::UiMesh mesh = Quad(element.min, element.max, static_cast<int>(id));
      if (element.ownModel) {
        // The point (50, 125) is the middle of the table's only masked quad, and the identity
        // matrix leaves its corners where they are.
        batcher.AddOwn(state, mesh, glm::mat4(1.0f), glm::vec2(50, 125), 10.0f);
      } else {
        batcher.Add(state, mesh);
      }
    }
    // The batches are read only after Finish has closed the screen.
    batcher.Finish();
    EXPECT_EQ(DrawnOrder(batcher), entry.drawn);
    // The order alone would not reveal a missed merge: 0, 2, 1, 3 could also come from four
    // separate calls.
    EXPECT_EQ(batcher.Batches().size(), entry.batches);
  }
}

TEST(UiBatcher, EqualClipRectanglesShareOneIndex) {
  UiBatcher batcher;
  batcher.Begin();
  // The first index is not assumed to be 0. Adding the same rectangle again after a different one
  // shows that the search goes further back than the latest clip.
  const int first = batcher.AddClip({10, 20, 30, 40});
  EXPECT_EQ(batcher.AddClip({0, 0, 5, 5}), first + 1);
  EXPECT_EQ(batcher.AddClip({10, 20, 30, 40}), first);
}

// Random screens of overlapping widgets in three textures and two clips: whatever the batcher merges,
// each pair that overlaps (inside its clips) is drawn in the order it came, and each element once.
TEST(UiBatcher, OverlappingElementsKeepTheirOrderOnRandomScreens) {
  // The fixed seed repeats the same screens on each run with the same standard library, so a
  // failing screen number can be reproduced.
  std::mt19937 random(20240611u);
  std::uniform_real_distribution<float> place(0.0f, 500.0f);
  std::uniform_real_distribution<float> extent(4.0f, 160.0f);
  std::uniform_int_distribution<int> pick(0, 2);
  std::uniform_int_distribution<int> clipPick(-1, 1);
  // The two clips overlap in x 100 to 250 and y 100 to 300, so elements under different clips can
  // cover each other. Places reach beyond both clips, so some elements end up hidden.
  const UiClip clips[2] = {{0, 0, 250, 600}, {100, 100, 300, 200}};
  UiBatcher batcher;
  for (int screen = 0; screen < 200; ++screen) {
    batcher.Begin();
    const int clipIds[2] = {batcher.AddClip(clips[0]), batcher.AddClip(clips[1])};
    // The visible rectangle after clipping; shown is false when nothing of the element is left.
    struct Placed {
      glm::vec2 min, max;
      bool shown;
    };
    std::vector<Placed> placed;
    const int count = 10 + screen % 50;
    for (int id = 0; id < count; ++id) {
      const glm::vec2 min(place(random), place(random));
      const glm::vec2 max = min + glm::vec2(extent(random), extent(random));
      const int clip = clipPick(random);
      glm::vec2 low = min, high = max;
      // This works out the visible part independently of the batcher. An element from x = 200 to
      // 300 under the first clip keeps 200 to 250; one that starts at 300 gets low above high and
      // counts as hidden.
      if (clip >= 0) {
        const UiClip& rect = clips[clip];
        low = glm::max(low, glm::vec2(rect.x, rect.y));
        high = glm::min(high, glm::vec2(rect.x + rect.width, rect.y + rect.height));
      }
      placed.push_back({low, high, low.x < high.x && low.y < high.y});
      // The batcher gets the full quad, not the clipped one, so it has to find the visible part by
      // itself.
      batcher.Add({static_cast<GLuint>(1 + pick(random)), EDrawMode::Sprite, clip < 0 ? -1 : clipIds[clip]}, Quad(min, max, id));
    }
    batcher.Finish();
    const std::vector<int> order = DrawnOrder(batcher);
    // Maps an element to its place in the drawing order; -1 means it has not been drawn.
    std::vector<int> position(static_cast<size_t>(count), -1);
    for (size_t at = 0; at < order.size(); ++at) {
      ASSERT_EQ(position[static_cast<size_t>(order[at])], -1) << "element " << order[at] << " drawn twice";
      position[static_cast<size_t>(order[at])] = static_cast<int>(at);
    }
    for (int a = 0; a < count; ++a) {
      const Placed& first = placed[static_cast<size_t>(a)];
      // Checks both directions: a visible element must appear and a hidden one must not.
      EXPECT_EQ(position[static_cast<size_t>(a)] >= 0, first.shown) << "screen " << screen << ", element " << a;
      for (int b = a + 1; b < count; ++b) {
        const Placed& second = placed[static_cast<size_t>(b)];
        if (!first.shown || !second.shown) continue;
        // The comparisons are strict, so pairs that merely share an edge are not tested here; the
        // table above covers one such case.
        const bool overlap = first.min.x < second.max.x && second.min.x < first.max.x && first.min.y < second.max.y && second.min.y < first.max.y;
        if (overlap) {
          EXPECT_LT(position[static_cast<size_t>(a)], position[static_cast<size_t>(b)]) << "screen " << screen << ": " << a << " and " << b;
        }
      }
    }
  }
}

}  // namespace
