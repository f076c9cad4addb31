#include "engine/ui/ui_pointer.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/ui/ui_canvas.h"
#include "engine/world.h"

namespace eng {
namespace {

// "BeginPanel/StartPanel/StartBtn": the clicked widget's path below its canvas, as scripts name it.
std::string PathBelowCanvas(const SceneObject& rNode) {
  std::string path;
  for (const SceneObject* node = &rNode; node != nullptr && node->GetComponent<UiCanvas>() == nullptr;
       node = node->Parent()) {
    path = path.empty() ? node->Name() : node->Name() + "/" + path;
  }
  return path;
}

}  // namespace

namespace {

template <class TListener>
SceneObject* NearestWith(SceneObject* rNode) {
  for (SceneObject* node = rNode; node != nullptr; node = node->Parent()) {
    for (const auto& component : node->Components()) {
      if (dynamic_cast<TListener*>(component.get()) != nullptr) return node;
    }
  }
  return nullptr;
}

}  // namespace

UiPointerSystem::UiPointerSystem(World& rWorld) : WorldSystem(rWorld), mWorld(rWorld) {
  mPointers.reserve(8);
  mScratch.reserve(8);
}

UiPointerSystem* UiPointerSystem::Of(const World& rWorld) { return rWorld.Systems().Get<UiPointerSystem>(); }

void UiPointerSystem::RunStage(EFrameStage rStage, float rDelta) {
  (void)rStage;
  (void)rDelta;
  // Nothing to hit without a canvas; presses go to the level alone.
  if (!mCanvases.empty()) Dispatch();
}

void UiPointerSystem::AddCanvas(UiCanvas& rCanvas) {
  if (std::find(mCanvases.begin(), mCanvases.end(), &rCanvas) == mCanvases.end()) mCanvases.push_back(&rCanvas);
  SortCanvases();
}

void UiPointerSystem::RemoveCanvas(UiCanvas& rCanvas) {
  std::erase(mCanvases, &rCanvas);
  // The last canvas gone: a press that went down over it ends with no one to tell.
  if (mCanvases.empty()) mPointers.clear();
}

void UiPointerSystem::SortCanvases() {
  // Top-most first: higher sort order, then the later registered.
  std::vector<UiCanvas*>& canvases = mCanvases;
  std::stable_sort(canvases.begin(), canvases.end(), [](const UiCanvas* rA, const UiCanvas* rB) { return rA->SortOrder() > rB->SortOrder(); });
}

void UiPointerSystem::RefreshCanvases() {
  for (UiCanvas* canvas : mCanvases) canvas->Refresh();
}

bool UiPointerSystem::IsPointOverUi(glm::vec2 rScreen) {
  RefreshCanvases();
  return HitTest(rScreen) != nullptr;
}

UiPointerSystem::PointerState& UiPointerSystem::StateOf(int rPointerId) {
  for (PointerState& state : mPointers) {
    if (state.id == rPointerId) return state;
  }
  mPointers.push_back({});
  mPointers.back().id = rPointerId;
  return mPointers.back();
}

UiPointerData UiPointerSystem::MakeData(const PointerState& rState, glm::vec2 rPosition, SceneObject* rHit) const {
  return {rState.id, rPosition, rState.pressPosition, rPosition - rState.lastPosition, rHit};
}

template <class TListener, class TCall>
void UiPointerSystem::Send(SceneObject* rTarget, TCall rCall) {
  if (rTarget == nullptr || !rTarget->ActiveInHierarchy()) return;
  mScratch.clear();
  for (const auto& component : rTarget->Components()) {
    if (dynamic_cast<TListener*>(component.get()) != nullptr) mScratch.emplace_back(component.get());
  }
  // Index loop over a copy-free scratch list: listeners run no pointer dispatch of their own.
  const size_t count = mScratch.size();
  for (size_t i = 0; i < count; ++i) {
    Component* component = mScratch[i].Get();
    if (component == nullptr || component->IsDead()) continue;
    rCall(*dynamic_cast<TListener*>(component));
    mListenersRan = true;
  }
}

SceneObject* UiPointerSystem::HitForDispatch(glm::vec2 rScreen) {
  // A listener may have opened a panel or moved widgets: hit-test what is there now.
  if (mListenersRan) {
    RefreshCanvases();
    mListenersRan = false;
  }
  return HitTest(rScreen);
}

void UiPointerSystem::OnDown(PointerState& rState, glm::vec2 rPosition) {
  if (rState.down) OnUp(rState, rPosition);  // a down without an up: the old press ends here
  SceneObject* hit = HitForDispatch(rPosition);
  rState.down = true;
  rState.dragging = false;
  rState.pressPosition = rPosition;
  rState.lastPosition = rPosition;
  rState.pressTarget = NearestWith<UiPressListener>(hit);
  rState.clickTarget = NearestWith<UiClickListener>(hit);
  rState.dragTarget = NearestWith<UiDragListener>(hit);
  rState.clickAllowed = !rState.clickTarget.IsNone();
  const UiPointerData data = MakeData(rState, rPosition, hit);
  Send<UiPressListener>(rState.pressTarget.Get(), [&data](UiPressListener& rListener) { rListener.OnUiPointerDown(data); });
}

void UiPointerSystem::OnMove(PointerState& rState, glm::vec2 rPosition) {
  if (!rState.down) {
    rState.lastPosition = rPosition;
    return;
  }
  const UiPointerData data = MakeData(rState, rPosition, nullptr);
  rState.lastPosition = rPosition;
  SceneObject* dragTarget = rState.dragTarget.Get();
  if (dragTarget == nullptr) return;
  if (!rState.dragging && glm::distance(rPosition, rState.pressPosition) >= kDragThreshold) {
    rState.dragging = true;
    // A drag of something else (a scroll view under a button) takes the press away from the click.
    if (rState.dragTarget.Get() != rState.clickTarget.Get()) rState.clickAllowed = false;
    Send<UiDragListener>(dragTarget, [&data](UiDragListener& rListener) { rListener.OnUiDragBegin(data); });
  }
  if (rState.dragging) Send<UiDragListener>(dragTarget, [&data](UiDragListener& rListener) { rListener.OnUiDrag(data); });
}

void UiPointerSystem::OnUp(PointerState& rState, glm::vec2 rPosition) {
  if (!rState.down) {
    rState.lastPosition = rPosition;
    return;
  }
  // The release point counts as the last move, so a quick swipe still drags.
  if (rPosition != rState.lastPosition) OnMove(rState, rPosition);
  SceneObject* hit = HitForDispatch(rPosition);
  const UiPointerData data = MakeData(rState, rPosition, hit);
  rState.down = false;
  Send<UiPressListener>(rState.pressTarget.Get(), [&data](UiPressListener& rListener) { rListener.OnUiPointerUp(data); });
  if (rState.clickAllowed) {
    SceneObject* releasedOver = NearestWith<UiClickListener>(hit);
    if (releasedOver != nullptr && releasedOver == rState.clickTarget.Get()) {
      if (Trace::HasListeners()) Trace::Emit("click", {{"path", PathBelowCanvas(*releasedOver)}});
      Send<UiClickListener>(releasedOver, [&data](UiClickListener& rListener) { rListener.OnUiClick(data); });
    }
  }
  if (rState.dragging) {
    Send<UiDragListener>(rState.dragTarget.Get(), [&data](UiDragListener& rListener) { rListener.OnUiDragEnd(data); });
  }
  rState.dragging = false;
  rState.clickAllowed = false;
  rState.pressTarget.Reset();
  rState.clickTarget.Reset();
  rState.dragTarget.Reset();
}

void UiPointerSystem::Dispatch() {
  RefreshCanvases();
  mListenersRan = false;
  for (const PointerEvent& event : mWorld.GetInput().FrameEvents()) {
    PointerState& state = StateOf(event.pointerId);
    switch (event.kind) {
      case EPointerEvent::Down: OnDown(state, event.position); break;
      case EPointerEvent::Move: OnMove(state, event.position); break;
      case EPointerEvent::Up: OnUp(state, event.position); break;
    }
  }
  // What listeners changed is laid out before the rest of the frame reads it.
  if (mListenersRan) RefreshCanvases();
}

bool IsPointOverUi(World& rWorld, glm::vec2 rScreen) {
  UiPointerSystem* system = UiPointerSystem::Of(rWorld);
  return system != nullptr && system->IsPointOverUi(rScreen);
}

bool IsPointerOverUi(World& rWorld, int rPointerId) {
  const Input& input = rWorld.GetInput();
  for (const Touch& touch : input.Touches()) {
    if (touch.id == rPointerId) return IsPointOverUi(rWorld, touch.position);
  }
  return rPointerId == 0 && IsPointOverUi(rWorld, input.PointerPosition());
}

bool IsFirstTouchOverUi(World& rWorld) {
  const auto touches = rWorld.GetInput().Touches();
  return !touches.empty() && IsPointOverUi(rWorld, touches.front().position);
}

}  // namespace eng
