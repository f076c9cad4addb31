// Internal to the 3D scene module: how content that a renderer draws reports a load failure. The
// document that named it still loads; one error line names the document, the place in it and the
// reason, and the content is drawn as the magenta placeholder.
#pragma once

#include <string>

#include "engine/assets/field_reader.h"
#include "engine/log.h"

namespace eng::scene3d {

inline void ReportMissingContent(const FieldReader& rReader, const std::string& rReason) {
  Log::Error(AssetError{rReader.File(), rReader.Pointer(), rReason + "; drawn as the magenta placeholder"}.Line());
}

}  // namespace eng::scene3d
