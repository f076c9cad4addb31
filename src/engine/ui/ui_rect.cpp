/*
 * Turns a widget's anchors, pivot and size into a resolved size and a Transform place within its
 * parent's box. RefreshIn does that work and records what it wrote, so the next refresh can tell a
 * foreign move from its own. Reads reach it through RefreshChain, ancestors first;
 * RefreshChildrenOf carries the result down the tree. Most setters check their input, refresh with
 * the old values, change a field and then reapply. A rect driven by the canvas skips all this and
 * leaves its placing to UiCanvas.
 */
#include "engine/ui/ui_rect.h"

#include <cmath>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_format.h"
#include "engine/ui/ui_kinds.h"

namespace eng {
namespace {

// NaN fails these comparisons, so CheckAnchors refuses it without a separate finite test.
bool InUnitRange(glm::vec2 rValue) { return rValue.x >= 0.0f && rValue.y >= 0.0f && rValue.x <= 1.0f && rValue.y <= 1.0f; }
bool IsFinite(glm::vec2 rValue) { return std::isfinite(rValue.x) && std::isfinite(rValue.y); }

}  // namespace

UiRect* UiRect::Of(const SceneObject& rObject) {
  for (const auto& component : rObject.Components()) {
    // The kind bit is what makes the static_cast valid; the first matching component wins.
    if ((UiKindsOf(*component) & kUiKindRect) != 0) return static_cast<UiRect*>(component.get());
  }
  return nullptr;
}

// With a parent box from -100 to 100 in x, anchors 0..1 and pivot 0.25, the reference is -100 +
// 0.25 * 200 = -50.
glm::vec2 UiRect::ReferenceIn(const UiBox& rParentBox) const {
  const glm::vec2 low = rParentBox.min + mAnchorMin * rParentBox.size;
  const glm::vec2 high = rParentBox.min + mAnchorMax * rParentBox.size;
  return low + mPivot * (high - low);
}

glm::vec2 UiRect::ResolveSizeIn(const UiBox& rParentBox) const {
  // A parent 200 wide with anchors 0..1 and size -20 gives 180; size -250 would give -50 and is
  // held at 0.
  return glm::max(rParentBox.size * (mAnchorMax - mAnchorMin) + mSize, glm::vec2(0.0f));
}

void UiRect::RefreshIn(const UiBox& rParentBox, uint64_t rParentId) const {
  if (mDriven) {
    if (auto* canvas = Owner().GetComponent<UiCanvas>()) canvas->ApplyScreen();
    return;
  }
  Transform& transform = GetTransform();
  const glm::vec3 local = transform.LocalPosition();
  const glm::vec2 place(local.x, local.y);
  const glm::vec2 reference = ReferenceIn(rParentBox);
  if (!mApplied) {
    // On the first refresh the anchored position is derived from the Transform, so the rect stays
    // where the object already was.
    mAnchored = place - reference;
  } else if (place != mWrittenLocal) {
    // Someone else moved the Transform: that place is the new anchored position, measured from the
    // reference point that was valid when it moved (the old one, unless the parent changed too).
    mAnchored = place - (rParentId == mWrittenParentId ? mWrittenReference : reference);
  }
  mResolvedSize = ResolveSizeIn(rParentBox);
  const glm::vec2 target = reference + mAnchored;
  if (target != place) transform.SetLocalPosition({target.x, target.y, local.z});
  // The next refresh compares the Transform with this value exactly, so it must be the very place
  // written above.
  mWrittenLocal = target;
  mWrittenReference = reference;
  mWrittenParentId = rParentId;
  mParentBox = rParentBox;
  mApplied = true;
}

void UiRect::RefreshChain() const {
  const SceneObject* parent = Owner().Parent();
  UiBox parentBox;
  uint64_t parentId = 0;
  if (parent != nullptr) {
    parentId = parent->Id();
    if (const UiRect* parentRect = Of(*parent)) {
      // The parent has to be current before its pivot and resolved size are read. The recursion
      // ends at the first ancestor without a rect, whose children get a zero box at its origin.
      parentRect->RefreshChain();
      parentBox = {-parentRect->mPivot * parentRect->mResolvedSize, parentRect->mResolvedSize};
    }
  }
  RefreshIn(parentBox, parentId);
}

// Expects the rect of rNode to be refreshed already, as rBox comes from it. A child without a rect
// passes an empty box on, matching what RefreshChain does on the way up.
void UiRect::RefreshChildrenOf(const SceneObject& rNode, const UiBox& rBox) const {
  for (const auto& child : rNode.Children()) {
    if (const UiRect* rect = Of(*child)) {
      rect->RefreshIn(rBox, rNode.Id());
      RefreshChildrenOf(*child, rect->LocalBoxNow());
    } else {
      RefreshChildrenOf(*child, UiBox{});
    }
  }
}

void UiRect::RefreshSubtree() {
  RefreshChain();
  RefreshChildrenOf(Owner(), LocalBoxNow());
}

void UiRect::ApplyNow() {
  // Reuses the parent box and id of the last refresh, so callers run RefreshChain first.
  RefreshIn(mParentBox, mWrittenParentId);
  RefreshChildrenOf(Owner(), LocalBoxNow());
}

glm::vec2 UiRect::AnchoredPosition() const {
  RefreshChain();
  return mAnchored;
}

std::optional<std::string> UiRect::CheckFinite(const char* rWhat, glm::vec2 rValue) {
  if (IsFinite(rValue)) return std::nullopt;
  return std::string(rWhat) + " " + FormatVec(rValue) + " is not a number";
}

std::optional<std::string> UiRect::CheckAnchors(glm::vec2 rMin, glm::vec2 rMax) {
  if (InUnitRange(rMin) && InUnitRange(rMax) && rMin.x <= rMax.x && rMin.y <= rMax.y) return std::nullopt;
  return "anchors " + FormatVec(rMin) + "-" + FormatVec(rMax) + " must lie in 0..1 with min <= max";
}

std::optional<std::string> UiRect::CheckSize(glm::vec2 rSize, glm::vec2 rAnchorMin, glm::vec2 rAnchorMax) {
  if (auto problem = CheckFinite("size", rSize)) return problem;
  for (int axis = 0; axis < 2; ++axis) {
    // Where the anchors spread, a negative size is a valid inset; only an axis whose anchors are
    // equal refuses it.
    if (rAnchorMin[axis] == rAnchorMax[axis] && rSize[axis] < 0.0f) {
      return "size " + FormatVec(rSize) + " is negative where the anchors meet";
    }
  }
  return std::nullopt;
}

bool UiRect::Accept(const std::optional<std::string>& rProblem) const {
  if (!rProblem) return true;
  Log::Error("UI rect '" + Owner().Path() + "': " + *rProblem, &Owner());
  return false;
}

bool UiRect::RefuseIfDriven() const {
  if (!mDriven) return false;
  Log::Error("UI rect '" + Owner().Path() + "' is placed and sized by its canvas", &Owner());
  return true;
}

bool UiRect::SetAnchors(glm::vec2 rMin, glm::vec2 rMax) {
  if (RefuseIfDriven()) return false;
  // The present size is checked against the new anchors too: -20 is fine while they spread but is
  // refused once they meet.
  if (!Accept(CheckAnchors(rMin, rMax)) || !Accept(CheckSize(mSize, rMin, rMax))) return false;
  // Refreshing under the old anchors settles the anchored position against the old reference point
  // and makes mParentBox current for ApplyNow.
  RefreshChain();
  mAnchorMin = rMin;
  mAnchorMax = rMax;
  ApplyNow();
  return true;
}

bool UiRect::SetPivot(glm::vec2 rPivot) {
  if (RefuseIfDriven()) return false;
  if (!Accept(CheckFinite("pivot", rPivot))) return false;
  RefreshChain();
  mPivot = rPivot;
  ApplyNow();
  return true;
}

bool UiRect::SetSize(glm::vec2 rSize) {
  if (RefuseIfDriven()) return false;
  if (!Accept(CheckSize(rSize, mAnchorMin, mAnchorMax))) return false;
  RefreshChain();
  mSize = rSize;
  ApplyNow();
  return true;
}

bool UiRect::SetRectWidth(float rWidth) {
  RefreshChain();
  // The span is what the anchors contribute. With a parent 200 wide and anchors 0..1, a width of
  // 150 stores size -50, which resolves to 150 again.
  const float span = mParentBox.size.x * (mAnchorMax.x - mAnchorMin.x);
  return SetSize({rWidth - span, mSize.y});
}

bool UiRect::SetRectHeight(float rHeight) {
  RefreshChain();
  const float span = mParentBox.size.y * (mAnchorMax.y - mAnchorMin.y);
  return SetSize({mSize.x, rHeight - span});
}

void UiRect::SetAnchoredPosition(glm::vec2 rPosition) {
  if (!Accept(CheckFinite("anchored position", rPosition))) return;
  if (RefuseIfDriven()) return;
  RefreshChain();
  mAnchored = rPosition;
  // Children need no refresh here: their parent box depends on this rect's pivot and size, not on
  // its place.
  RefreshIn(mParentBox, mWrittenParentId);
}

void UiRect::PlaceTopLeft(glm::vec2 rAnchored, glm::vec2 rSize, const UiBox& rParentBox, uint64_t rParentId) {
  if (mDriven) return;
  mAnchorMin = glm::vec2(0.0f, 1.0f);
  mAnchorMax = glm::vec2(0.0f, 1.0f);
  mSize = rSize;
  mAnchored = rAnchored;
  // Marked as applied so that RefreshIn keeps the given position instead of deriving one from the
  // Transform.
  mApplied = true;
  // The layout owns this place: whatever moved the Transform since is overruled, not adopted.
  mWrittenLocal = glm::vec2(GetTransform().LocalPosition());
  mWrittenParentId = rParentId;
  RefreshIn(rParentBox, rParentId);
}

void UiRect::DriveByCanvas(glm::vec2 rSize) {
  mDriven = true;
  mPivot = glm::vec2(0.5f);
  mAnchorMin = glm::vec2(0.5f);
  mAnchorMax = glm::vec2(0.5f);
  mSize = rSize;
  // Set directly because RefreshIn returns early for a driven rect and never resolves its size.
  mResolvedSize = rSize;
  mApplied = true;
}

glm::vec2 UiRect::RectSize() const {
  RefreshChain();
  return mResolvedSize;
}

UiBox UiRect::LocalBox() const {
  RefreshChain();
  return LocalBoxNow();
}

std::array<glm::vec3, 4> UiRect::WorldCorners() const {
  // LocalBox comes first: its refresh may move the Transform, and the matrix below must include
  // that move.
  const UiBox box = LocalBox();
  const glm::mat4 toWorld = GetTransform().LocalToWorld();
  const glm::vec2 high = box.Max();
  auto corner = [&toWorld](float rX, float rY) { return glm::vec3(toWorld * glm::vec4(rX, rY, 0.0f, 1.0f)); };
  return {corner(box.min.x, box.min.y), corner(high.x, box.min.y), corner(high.x, high.y), corner(box.min.x, high.y)};
}

UiBox UiRect::ScreenBox() const {
  const auto corners = WorldCorners();
  glm::vec2 low(corners[0]);
  glm::vec2 high(corners[0]);
  // Rotation or a negative scale can make any corner the extreme one, so all four are compared. A
  // 10x10 square turned by 45 degrees gets bounds about 14.1 wide.
  for (const glm::vec3& corner : corners) {
    low = glm::min(low, glm::vec2(corner));
    high = glm::max(high, glm::vec2(corner));
  }
  return {low, high - low};
}

}  // namespace eng
