// The SDK tests' temporary folders and file reading (shared test support).
#pragma once

#include "scratch_folder.h"

namespace sdktest {

using testsupport::ReadFile;
using testsupport::TempFolder;

}  // namespace sdktest
