/*
 * Turns a kind's stored type into readable text, "?" when it has none.
 */
#include "ui_framework/ov_kinds.h"

#include "ui_framework/ov_values.h"

std::string OV_KindInfo::ShortName() const { return type == nullptr ? "?" : ov_detail::ShortTypeName(*type); }

std::string OV_KindInfo::FullName() const { return type == nullptr ? "?" : ov_detail::FullTypeName(*type); }
