// OV_AbstractView: the base of every view, a component on a view's root scene object (one view per
// object). It holds the state the controller keeps per view and the lifecycle hooks the controller
// calls: OnInitView once after creation, OnOpenView at every open, OnCloseView at every close,
// OnDestroyView when the engine finishes destroying the object (end of frame), and _closeHook, which
// decides whether CloseView hides/destroys at once (true, the default) or leaves that to the view.
// State fields are public plain data under the names the whole framework uses; only the controller
// and the view itself should write them. The controller is held through a link that reads as none
// once the controller is gone, so a view that outlives its controller never touches a dead one.
// A view destroyed by someone else (a scene change, World::Destroy) leaves its controller's pool
// when its destroyed hook runs. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "ui_framework/ov_view_data.h"

class OV_Controller;

template <class T>
concept OV_ViewDataArg = std::is_same_v<std::remove_cvref_t<T>, OV_ViewData>;

class OV_AbstractView : public eng::Component {
 public:
  ~OV_AbstractView() override;

  std::string VIEWTABLE;  // the table the controller created the view under
  int32_t SortOrder = 0;  // the sort order of the last open
  bool isOpen = false;    // from an open until the next close starts
  bool isOnce = false;    // a close destroys the view instead of hiding it

  // The controller that created the view; nullptr for a view made outside one (or once the
  // controller is gone).
  OV_Controller* ViewManager() const;
  // Assigns the controller unless one is already assigned.
  void SetViewManager(OV_Controller* rViewManager);

  // Sends the values under rCode on the controller's event bus; an error without a controller. An
  // EventArg given alone is sent as it is (a copy of a const one), not wrapped as one value.
  template <class... TValues>
  void SendEvent(int32_t rCode, TValues&&... rValues) {
    EventArg arg(std::forward<TValues>(rValues)...);
    SendEventArg(rCode, arg);
  }

  // Closes the view: OnCloseView, then hide or destroy (unless _closeHook defers that).
  void CloseView();

  // Opens another view through the controller (sort order 0), closing this one first when
  // rIsCloseThis. Without a controller: nullptr, and nothing is closed.
  template <OV_ViewDataArg... TData>
  OV_AbstractView* OpenView(std::string_view rViewTable, bool rIsCloseThis, bool rIsSinge, TData&&... rValues) {
    return OpenViewWith(rViewTable, rIsCloseThis, rIsSinge, {std::forward<TData>(rValues)...});
  }
  template <OV_ViewDataArg... TData>
  OV_AbstractView* OpenView(std::string_view rViewTable, bool rIsCloseThis, TData&&... rValues) {
    return OpenViewWith(rViewTable, rIsCloseThis, true, {std::forward<TData>(rValues)...});
  }
  template <OV_ViewDataArg... TData>
  OV_AbstractView* OpenView(std::string_view rViewTable, TData&&... rValues) {
    return OpenViewWith(rViewTable, false, true, {std::forward<TData>(rValues)...});
  }
  OV_AbstractView* OpenViewWith(std::string_view rViewTable, bool rIsCloseThis, bool rIsSinge, std::vector<OV_ViewData> rValues);

 protected:
  friend class OV_Controller;

  virtual void OnInitView() {}
  virtual void OnOpenView(const std::vector<OV_ViewData>& /*rValues*/) {}
  virtual void OnCloseView() {}
  virtual void OnDestroyView() {}
  virtual bool _closeHook() { return true; }

  // Hides the view (inactive, first sibling, still pooled) or, when once, has the controller
  // destroy it.
  void _directClose();

  void OnDestroyed() final;

 private:
  void SendEventArg(int32_t rCode, EventArg& rArg);

  OV_Controller* mViewManager = nullptr;
  std::weak_ptr<const void> mViewManagerLife;  // expires with the controller
};
