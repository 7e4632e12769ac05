#pragma once
// The module codes RV_POS opens: one row per code, the form it creates and
// its caption. ProcDLL7 answers any other code with "模块未制作" and the code
// through DISPINFO.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::pos {

// The rows, in code order.
const std::vector<tovix::basekit::ModuleRow> &posModules();
// The entry table built from the rows.
const tovix::basekit::ModuleTable &posModuleTable();

} // namespace tovix::pos
