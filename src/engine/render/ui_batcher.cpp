/*
 * Gathers UI elements into batches during the frame and lays them out for upload at the end. Begin
 * empties all lists; each added element is copied into shared arrays, boxed in screen space and
 * linked into a batch by Place; Finish then walks those links to write the final vertices and
 * indices. Until Finish has run, the batches have no index ranges. Links and ranges are indices,
 * not pointers, so they survive the growth of the vectors.
 */
#include "engine/render/ui_batcher.h"

#include <algorithm>
#include <cmath>

namespace eng::render {
namespace {

// Boxes closer than this many pixels count as overlapping: rasterisation snaps positions to a fraction
// of a pixel, and two quads that merely touch must not be trusted to share no pixel.
constexpr float kMargin = 1.0f;

// A position that is not a finite number makes the whole box unknown (glm::min would skip a NaN).
template <class TBox>
void Extend(TBox& rBox, glm::vec2 rPoint) {
  if (!std::isfinite(rPoint.x) || !std::isfinite(rPoint.y)) {
    rBox.min = glm::vec2(NAN);
    rBox.max = glm::vec2(NAN);
  }
  // Once unknown, a box stays unknown, whatever finite points follow.
  if (std::isnan(rBox.min.x)) return;
  rBox.min = glm::min(rBox.min, rPoint);
  rBox.max = glm::max(rBox.max, rPoint);
}

}  // namespace

void UiBatcher::Begin() {
  mClips.clear();
  mElements.clear();
  mOpen.clear();
  mElementVertices.clear();
  mElementIndices.clear();
  mBatches.clear();
  mVertices.clear();
  mIndices.clear();
}

// The index holds until the next Begin. Place looks the rectangle up by it, so a clip has to be
// added before the elements that use it.
int UiBatcher::AddClip(const UiClip& rClip) {
  const auto found = std::find(mClips.begin(), mClips.end(), rClip);
  if (found != mClips.end()) return static_cast<int>(found - mClips.begin());
  mClips.push_back(rClip);
  return static_cast<int>(mClips.size() - 1);
}

void UiBatcher::Add(const UiDrawState& rState, const UiMesh& rMesh) {
  if (rMesh.indices.empty()) return;
  // Starts inside out, so the first point sets both corners. A mesh with indices but no vertices
  // keeps the infinities, and Place treats it as unknown.
  Box box{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
  for (const UiVertex& vertex : rMesh.vertices) Extend(box, vertex.position);
  Place(rState, rMesh, box, false, glm::mat4(1.0f), glm::vec2(0.0f), 0.0f);
}

void UiBatcher::AddOwn(const UiDrawState& rState, const UiMesh& rMesh, const glm::mat4& rModel, glm::vec2 rMaskCenter, float rMaskRadius) {
  if (rMesh.indices.empty()) return;
  Box box{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
  // Only the box is taken through the model matrix; the stored vertices stay in the model's space.
  for (const UiVertex& vertex : rMesh.vertices) Extend(box, glm::vec2(rModel * glm::vec4(vertex.position, 0.0f, 1.0f)));
  Place(rState, rMesh, box, true, rModel, rMaskCenter, rMaskRadius);
}

// The batch's outer box is a quick rejection. It may also span gaps between elements, so a hit
// there is settled element by element.
bool UiBatcher::Overlaps(const Open& rBatch, const Box& rBox) const {
  const auto apart = [](const Box& rA, const Box& rB) {
    // With the margin, a box ending at x = 10 is apart from one starting at 11, but not from one
    // starting at 10.5.
    return rA.max.x + kMargin <= rB.min.x || rB.max.x + kMargin <= rA.min.x || rA.max.y + kMargin <= rB.min.y || rB.max.y + kMargin <= rA.min.y;
  };
  if (apart(rBatch.box, rBox)) return false;
  for (int at = rBatch.first; at >= 0; at = mElements[static_cast<size_t>(at)].next) {
    if (!apart(mElements[static_cast<size_t>(at)].box, rBox)) return true;
  }
  return false;
}

void UiBatcher::Place(const UiDrawState& rState, const UiMesh& rMesh, Box rBox, bool rOwn, const glm::mat4& rModel, glm::vec2 rMaskCenter,
                      float rMaskRadius) {
  // Not a number anywhere: no telling what it covers, so it may join nothing and nothing may pass it.
  const bool known = std::isfinite(rBox.min.x) && std::isfinite(rBox.min.y) && std::isfinite(rBox.max.x) && std::isfinite(rBox.max.y);
  // Infinite corners overlap every finite box; a clip, if there is one, then cuts them down to its
  // own rectangle.
  if (!known) rBox = {glm::vec2(-INFINITY), glm::vec2(INFINITY)};
  // Nothing of it shows outside its clip, so only the part inside can overlap anything.
  if (rState.clip >= 0) {
    const UiClip& clip = mClips[static_cast<size_t>(rState.clip)];
    rBox.min = glm::max(rBox.min, glm::vec2(static_cast<float>(clip.x), static_cast<float>(clip.y)));
    rBox.max = glm::min(rBox.max, glm::vec2(static_cast<float>(clip.x + clip.width), static_cast<float>(clip.y + clip.height)));
    if (!(rBox.min.x < rBox.max.x && rBox.min.y < rBox.max.y)) return;  // clipped away entirely
  }

  int target = -1;
  if (!rOwn && known) {
    const int stop = std::max(0, static_cast<int>(mBatches.size()) - kLookBack);
    // Newest batch first. With 40 batches the search covers 39 down to 8.
    for (int batch = static_cast<int>(mBatches.size()) - 1; batch >= stop; --batch) {
      const auto index = static_cast<size_t>(batch);
      // The state is compared before the overlap: within a batch the element is drawn after those
      // already there, so covering them is harmless. Batches with their own model cannot be
      // joined, but still block the way when overlapped.
      if (!mBatches[index].ownModel && mBatches[index].state == rState) {
        target = batch;
        break;
      }
      // Joining anything older would draw this element beneath one it has to cover.
      if (Overlaps(mOpen[index], rBox)) break;
    }
  }
  if (target < 0) {
    UiBatch batch;
    batch.state = rState;
    batch.ownModel = rOwn;
    batch.model = rModel;
    batch.maskCenter = rMaskCenter;
    batch.maskRadius = rMaskRadius;
    mBatches.push_back(batch);
    // Pushed together with the batch, since both lists are read with the same index.
    mOpen.push_back({rBox, -1, -1});
    target = static_cast<int>(mBatches.size() - 1);
  }

  Element element;
  element.box = rBox;
  element.firstVertex = static_cast<uint32_t>(mElementVertices.size());
  element.vertexCount = static_cast<uint32_t>(rMesh.vertices.size());
  element.firstIndex = static_cast<uint32_t>(mElementIndices.size());
  element.indexCount = static_cast<uint32_t>(rMesh.indices.size());
  mElementVertices.insert(mElementVertices.end(), rMesh.vertices.begin(), rMesh.vertices.end());
  mElementIndices.insert(mElementIndices.end(), rMesh.indices.begin(), rMesh.indices.end());
  const int id = static_cast<int>(mElements.size());
  mElements.push_back(element);

  // Appending at the tail keeps a batch's elements in the order they were added, which blending
  // inside the batch depends on.
  Open& open = mOpen[static_cast<size_t>(target)];
  if (open.last >= 0) {
    mElements[static_cast<size_t>(open.last)].next = id;
    open.box.min = glm::min(open.box.min, rBox.min);
    open.box.max = glm::max(open.box.max, rBox.max);
  } else {
    open.first = id;
    open.box = rBox;
  }
  open.last = id;
}

void UiBatcher::Finish() {
  mVertices.clear();
  mIndices.clear();
  for (size_t batch = 0; batch < mBatches.size(); ++batch) {
    UiBatch& out = mBatches[batch];
    out.firstIndex = static_cast<uint32_t>(mIndices.size());
    for (int at = mOpen[batch].first; at >= 0; at = mElements[static_cast<size_t>(at)].next) {
      const Element& element = mElements[static_cast<size_t>(at)];
      const auto base = static_cast<uint32_t>(mVertices.size());
      mVertices.insert(mVertices.end(), mElementVertices.begin() + element.firstVertex,
                       mElementVertices.begin() + element.firstVertex + element.vertexCount);
      // Indices count from the element's own first vertex, so they are shifted to its place in the
      // final array: for a second quad after one of four vertices, 0, 1, 2 become 4, 5, 6.
      for (uint32_t i = 0; i < element.indexCount; ++i) mIndices.push_back(base + mElementIndices[element.firstIndex + i]);
    }
    out.indexCount = static_cast<uint32_t>(mIndices.size()) - out.firstIndex;
  }
}

}  // namespace eng::render
