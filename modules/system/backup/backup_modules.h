#pragma once
// The backup's code: 931.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::sys {

std::vector<tovix::basekit::ModuleRow> backupModules();

} // namespace tovix::sys
