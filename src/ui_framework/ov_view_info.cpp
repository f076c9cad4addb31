/*
 * Builds a view record from a template or a bare view pointer, and resolves its weak handle when
 * read.
 */
#include "ui_framework/ov_view_info.h"

#include "ui_framework/ov_abstract_view.h"

OV_ViewInfo::OV_ViewInfo(const OV_Template& rTemplate, std::string rTable, bool rAutoLoad, bool rIsOnce)
    : View(rTemplate.View()), TemplateHold(rTemplate.hold), Table(std::move(rTable)), autoLoad(rAutoLoad), isOnce(rIsOnce) {}

// TemplateHold stays empty here, so this record does not keep the template loaded.
OV_ViewInfo::OV_ViewInfo(const OV_AbstractView* rView, std::string rTable, bool rAutoLoad, bool rIsOnce)
    : View(rView), Table(std::move(rTable)), autoLoad(rAutoLoad), isOnce(rIsOnce) {}

const OV_AbstractView* OV_ViewInfo::GetView() const { return View.Get(); }
