// The view framework in one include: controller, views, modules and bindings, event bus, view data,
// configurations and the template store. Include the single headers where only one part is needed.
#pragma once

#include "ui_framework/ov_abstract_module.h"
#include "ui_framework/ov_abstract_view.h"
#include "ui_framework/ov_asset_view_config.h"
#include "ui_framework/ov_bindings.h"
#include "ui_framework/ov_controller.h"
#include "ui_framework/ov_event_manager.h"
#include "ui_framework/ov_module_connector.h"
#include "ui_framework/ov_resource_view_config.h"
#include "ui_framework/ov_singleton_template.h"
#include "ui_framework/ov_templates.h"
#include "ui_framework/ov_view_data.h"
#include "ui_framework/ov_view_info.h"
