#pragma once
// The module codes RV_CW opens: one row per code, the list form it creates
// and its caption, and the codes it accepts without opening anything.
// ProcDLL6 answers any other code with "模块未制作" and the code.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::finance {

// The rows, in code order.
const std::vector<tovix::basekit::ModuleRow> &financeModules();
// The codes accepted silently.
const std::vector<int> &silentCodes();
// The entry's table: the rows and the silent codes.
const tovix::basekit::ModuleTable &financeModuleTable();

} // namespace tovix::finance
