#pragma once
// The module codes of RV_CK's trade half: one row per code, the list form it
// creates and its caption. Each half of the library adds its codes to the
// entry's table through a registration function of its own; ProcDLL2 answers
// any other code with "模块未制作" and the code.
#include "platform/basekit/forms/module_entry.h"

#include <QString>
#include <vector>

namespace tovix::trade {

// The trade rows.
const std::vector<tovix::basekit::ModuleRow> &tradeModules();

// Adds the trade rows to the entry's table.
void registerTradeModules(tovix::basekit::ModuleTable &table);

// The entry's table: every half's rows.
const tovix::basekit::ModuleTable &moduleTable();

} // namespace tovix::trade
