/*
 * Fits a UI tree to the screen and refreshes its rects from the root down. ApplyScreen derives
 * scale, size and placement from the World's screen size and the reference resolution, and
 * remembers both inputs so that a repeated call can return early. The scale, size and conversion
 * methods run it first, so they answer for the current screen. Refresh then walks the active
 * nodes, handing each one its parent's box. OnCreated registers the canvas with the pointer
 * system, which SetSortOrder and the destructor reach again through mRegisteredWith.
 */
#include "engine/ui/ui_canvas.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_format.h"
#include "engine/ui/ui_kinds.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"
#include "engine/world.h"

namespace eng {

UiCanvas::~UiCanvas() {
  if (mRegisteredWith != nullptr) {
    if (UiPointerSystem* system = UiPointerSystem::Of(*mRegisteredWith)) system->RemoveCanvas(*this);
  }
}

void UiCanvas::OnCreated() {
  ApplyScreen();
  mRegisteredWith = &GetWorld();
  GetWorld().Systems().Ensure<UiPointerSystem>().AddCanvas(*this);
}

bool UiCanvas::SetReferenceResolution(glm::vec2 rResolution) {
  // Negated rather than written as <= 0, so that a NaN side, which fails every ordered comparison,
  // is refused too.
  if (!(rResolution.x > 0.0f && rResolution.y > 0.0f)) {
    Log::Error("canvas '" + Owner().Path() + "': reference resolution " + FormatVec(rResolution) + " must be positive", &Owner());
    return false;
  }
  mReference = rResolution;
  ApplyScreen();
  return true;
}

void UiCanvas::SetSortOrder(int rOrder) {
  mSortOrder = rOrder;
  if (mRegisteredWith != nullptr) {
    if (UiPointerSystem* system = UiPointerSystem::Of(*mRegisteredWith)) system->SortCanvases();
  }
}

UiRect& UiCanvas::Rect() {
  if (mRect == nullptr) {
    mRect = UiRect::Of(Owner());
    if (mRect == nullptr) mRect = &Owner().AddComponent<UiRect>();
  }
  return *mRect;
}

void UiCanvas::ApplyScreen() {
  const glm::vec2 screen = GetWorld().ScreenSize();
  UiRect& rect = Rect();
  // The applied screen and reference start at -1, so they cannot match real sizes on the first
  // call. A rect that is not driven is placed again even when both inputs are unchanged.
  if (screen == mAppliedScreen && mReference == mAppliedReference && rect.mDriven) return;
  mAppliedScreen = screen;
  mAppliedReference = mReference;
  // The whole reference area fits: the tighter axis decides (see the header). A degenerate screen
  // keeps a tiny positive scale so that nothing divides by zero.
  mScale = std::max(std::min(screen.x / mReference.x, screen.y / mReference.y), 1e-6f);
  // A screen of 0 x 960 has scale 1e-6 and so measures 0 x 9.6e8 units; a negative side counts as
  // 0.
  mSize = glm::max(screen, glm::vec2(0.0f)) / mScale;

  Transform& transform = GetTransform();
  transform.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  const Transform* parent = transform.Parent();
  const glm::vec3 parentScale = parent != nullptr ? parent->LossyScale() : glm::vec3(1.0f);
  auto divide = [](float rValue, float rBy) { return rBy != 0.0f ? rValue / rBy : rValue; };
  // Divided by the parent's scale so that the world scale comes out as mScale: 0.5 under a parent
  // scaled by 2 needs a local 0.25.
  transform.SetLocalScale({divide(mScale, parentScale.x), divide(mScale, parentScale.y), divide(1.0f, parentScale.z)});
  transform.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
  rect.DriveByCanvas(mSize);
}

float UiCanvas::ScaleFactor() {
  ApplyScreen();
  return mScale;
}

glm::vec2 UiCanvas::Size() {
  ApplyScreen();
  return mSize;
}

glm::vec2 UiCanvas::ScreenToCanvas(glm::vec2 rScreen) {
  ApplyScreen();
  // On a 540 x 960 screen with the default reference the scale is 0.5, so the corner (540, 960)
  // becomes (270, 480) / 0.5 = (540, 960).
  return (rScreen - mAppliedScreen * 0.5f) / mScale;
}

glm::vec2 UiCanvas::CanvasToScreen(glm::vec2 rCanvas) {
  ApplyScreen();
  return rCanvas * mScale + mAppliedScreen * 0.5f;
}

UiCanvas* UiCanvas::Above(const SceneObject& rNode) { return rNode.GetComponentInParent<UiCanvas>(); }

void UiCanvas::Refresh() {
  ApplyScreen();
  SceneObject& owner = Owner();
  if (!owner.ActiveInHierarchy()) return;
  const UiBox box = Rect().LocalBoxNow();
  for (const auto& child : owner.Children()) RefreshNode(*child, box, owner.Id());
}

void UiCanvas::RefreshNode(SceneObject& rNode, const UiBox& rParentBox, uint64_t rParentId) {
  // Inactive parts are neither drawn nor hit; a read of one of their rects refreshes it on demand.
  if (!rNode.ActiveSelf()) return;
  UiRect* rect = nullptr;
  UiLayoutGroup* layout = nullptr;
  for (const auto& component : rNode.Components()) {
    const uint8_t kinds = UiKindsOf(*component);
    // The kind bits vouch for the static_cast; the first component of each kind wins.
    if ((kinds & kUiKindRect) != 0 && rect == nullptr) rect = static_cast<UiRect*>(component.get());
    if ((kinds & kUiKindLayout) != 0 && layout == nullptr) layout = static_cast<UiLayoutGroup*>(component.get());
  }
  UiBox box;
  if (rect != nullptr) {
    rect->RefreshIn(rParentBox, rParentId);
    box = rect->LocalBoxNow();
    // Runs before the recursion below, so the children are refreshed after their group has laid
    // them out.
    if (layout != nullptr) layout->LayOutIn(box);
  }
  for (const auto& child : rNode.Children()) RefreshNode(*child, box, rNode.Id());
}

}  // namespace eng
