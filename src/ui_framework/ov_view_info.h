// The configuration contracts of the view controller.
//   OV_IViewConfig: where a controller gets its views. It says which tables it knows, which to
//     instantiate hidden in advance, which to open first, and for each view about to be created the
//     table's view information. The controller calls it; whoever created it owns it and keeps it
//     alive while a controller uses it.
//   OV_IViewInfo: one table's information: its template view (a view on a template object that is
//     never shown itself), whether its views are single-use, whether to pre-instantiate it.
//   OV_ViewInfo: the plain record implementing OV_IViewInfo, as authored in the asset configurations.
// A record keeps its template loaded through the template's hold (see ov_templates.h); the view
// itself is a weak handle, so a template the store dropped anyway reads as none, never dangles.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "ui_framework/ov_templates.h"
#include "ui_framework/ov_view_data.h"

class OV_AbstractView;

class OV_IViewInfo {
 public:
  virtual ~OV_IViewInfo() = default;
  virtual std::string GetTable() const = 0;
  virtual bool IsOnce() const = 0;
  virtual bool IsCache() const = 0;
  virtual const OV_AbstractView* GetView() const = 0;
};

class OV_IViewConfig {
 public:
  virtual ~OV_IViewConfig() = default;
  // Once, when the configuration becomes a controller's.
  virtual void OnInit() = 0;
  // A table to open right after initialisation; empty for none.
  virtual std::string GetDefaultViewTable() = 0;
  virtual bool ContainsKey(std::string_view rViewTable) = 0;
  // Tables to instantiate hidden right after initialisation, in order.
  virtual std::vector<std::string> GetCacheTables() = 0;
  // For every view instance about to be created; the info stays owned by the configuration, or
  // nullptr when it cannot supply a template.
  virtual OV_IViewInfo* OnAddView(std::string_view rViewTable) = 0;
  // After the controller destroyed a view of the table through a close.
  virtual void OnRemoveView(std::string_view rViewTable) = 0;
  // When the configuration is replaced, and from the controller's Dispose.
  virtual void OnDispose() = 0;
};

// The view operations a view exposes, declared for applications that want to talk to views through
// an interface; the framework itself calls views through OV_AbstractView.
class OV_IView {
 public:
  virtual ~OV_IView() = default;
  virtual void OnInitView() = 0;
  virtual void OnOpenView(const std::vector<OV_ViewData>& rValues) = 0;
  virtual void OnCloseView() = 0;
  virtual void OnDestoryView() = 0;
  virtual void CloseView() = 0;
};

class OV_ViewInfo final : public OV_IViewInfo {
 public:
  OV_ViewInfo() = default;
  OV_ViewInfo(const OV_Template& rTemplate, std::string rTable, bool rAutoLoad, bool rIsOnce);
  OV_ViewInfo(const OV_AbstractView* rView, std::string rTable, bool rAutoLoad, bool rIsOnce);

  std::string GetTable() const override { return Table; }
  bool IsOnce() const override { return isOnce; }
  bool IsCache() const override { return autoLoad; }
  const OV_AbstractView* GetView() const override;

  eng::Ref<const OV_AbstractView> View;
  std::shared_ptr<const void> TemplateHold;  // keeps View's template loaded
  std::string Table;  // empty in an authored entry: the template object's name is used
  bool autoLoad = false;
  bool isOnce = false;
};
