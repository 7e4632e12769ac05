#pragma once
// The logs' codes: 921, 922, 923.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::sys {

std::vector<tovix::basekit::ModuleRow> logModules();

} // namespace tovix::sys
