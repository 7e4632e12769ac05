#pragma once
// The users' and roles' codes: 911, 912.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::sys {

std::vector<tovix::basekit::ModuleRow> userModules();

} // namespace tovix::sys
