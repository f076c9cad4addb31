// Packs one frame's UI into as few draw calls as its drawing order allows. The UI is drawn in sibling
// order, depth first, later things on top; each image or text is an element here, added in that order
// with the state it is drawn with (texture, shading mode, scissor clip). An element joins the latest
// batch of the same state unless something drawn after that batch overlaps it on the screen, in which
// case it starts a new batch at the end. So an element may move ahead of later elements it does not
// touch, never past one it overlaps: every pixel ends up with what the plain order would have put
// there (blending included), while a column of buttons with labels, say, becomes two calls (all the
// backgrounds, then all the labels) instead of two per button. A different clip is a different state,
// so a scroll view's scissor always breaks a batch. Overlap is judged on screen-space boxes with a
// pixel of margin, which only ever keeps elements apart that could have been merged.
// Vertices of ordinary elements arrive in screen pixels (origin bottom-left); an element with a model
// matrix of its own (the circle mask, which shades in its rect's local space) is a batch by itself.
// No GL calls: the renderer uploads Vertices() and Indices() once and draws Batches() in order.
// Every list keeps its capacity, so a steady UI batches without allocating.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl_program.h"
#include "engine/ui/ui_image.h"

namespace eng::render {

// A scissor rectangle in whole screen pixels (origin bottom-left).
struct UiClip {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const UiClip&) const = default;
};

struct UiDrawState {
  GLuint texture = 0;
  EDrawMode mode = EDrawMode::Sprite;
  int clip = -1;  // an index of Clips(); -1: not clipped
  bool operator==(const UiDrawState&) const = default;
};

struct UiBatch {
  UiDrawState state;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool ownModel = false;  // then the vertices are in the model's space and the mask values apply
  glm::mat4 model{1.0f};
  glm::vec2 maskCenter{0.0f};
  float maskRadius = 0.0f;
};

class UiBatcher {
 public:
  // How many batches back an element looks for one to join; past that it starts a new one.
  static constexpr int kLookBack = 32;

  void Begin();
  // The index of a clip rectangle for UiDrawState::clip (equal rectangles share one).
  int AddClip(const UiClip& rClip);
  // An element of triangles (indices into its own vertices) in screen pixels.
  void Add(const UiDrawState& rState, const UiMesh& rMesh);
  // An element drawn with its own model matrix and circle-mask values; a batch of its own.
  void AddOwn(const UiDrawState& rState, const UiMesh& rMesh, const glm::mat4& rModel, glm::vec2 rMaskCenter, float rMaskRadius);
  // Lays the batches' vertices and indices out in drawing order.
  void Finish();

  const std::vector<UiVertex>& Vertices() const { return mVertices; }
  const std::vector<uint32_t>& Indices() const { return mIndices; }
  const std::vector<UiBatch>& Batches() const { return mBatches; }
  const std::vector<UiClip>& Clips() const { return mClips; }

 private:
  struct Box {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
  };
  struct Element {
    Box box;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    int next = -1;  // the next element of its batch
  };
  struct Open {  // a batch being gathered
    Box box;      // around all its elements
    int first = -1;
    int last = -1;
  };
  void Place(const UiDrawState& rState, const UiMesh& rMesh, Box rBox, bool rOwn, const glm::mat4& rModel, glm::vec2 rMaskCenter,
             float rMaskRadius);
  bool Overlaps(const Open& rBatch, const Box& rBox) const;

  std::vector<UiClip> mClips;
  std::vector<Element> mElements;
  std::vector<Open> mOpen;  // parallel to mBatches
  std::vector<UiVertex> mElementVertices;
  std::vector<uint32_t> mElementIndices;
  std::vector<UiBatch> mBatches;
  std::vector<UiVertex> mVertices;
  std::vector<uint32_t> mIndices;
};

}  // namespace eng::render
