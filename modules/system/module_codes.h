#pragma once
// The module codes SYS opens: the rows every area gives (Basekit's module
// rows), in code order, and the entry table built from them. ProcSys ignores
// any other code without a message.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::sys {

// Every area's rows, in code order.
const std::vector<tovix::basekit::ModuleRow> &sysModules();
// The entry table built from the rows.
const tovix::basekit::ModuleTable &sysModuleTable();

} // namespace tovix::sys
