#pragma once
// The module codes RV_BASE opens: one row per code, the list form it creates
// and the form's caption. ProcDLL1 answers any other code with the plain box.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::base {

// The rows, in code order.
const std::vector<tovix::basekit::ModuleRow> &baseModules();
// The entry table built from the rows.
const tovix::basekit::ModuleTable &baseModuleTable();

} // namespace tovix::base
