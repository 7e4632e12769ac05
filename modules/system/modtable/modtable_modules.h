#pragma once
// The module table's code: 902.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::sys {

std::vector<tovix::basekit::ModuleRow> modtableModules();

} // namespace tovix::sys
