#pragma once
// The module codes SYS opens: the rows every area gives (common/sys_module.h),
// in code order, and the entry table built from them. ProcSys ignores any
// other code without a message.
#include "modules/system/common/sys_module.h"
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::sys {

// Every area's rows, in code order.
const std::vector<SysModule> &sysModules();
// The entry table built from the rows.
const tovix::basekit::ModuleTable &sysModuleTable();

} // namespace tovix::sys
