#pragma once
// The module codes of RV_CK's stock half: one row per code, the form it
// creates and its caption. The library's entry (ProcDLL2) adds them to its
// table through registerStockModules, after the trade half's rows; this is
// the one header of the stock half the trade half includes.
#include "platform/basekit/forms/module_entry.h"

#include <QString>
#include <vector>

namespace tovix::stock {

// The stock rows. The transfers (233, 234) are refused while only one
// warehouse is registered; their forms are still to come.
const std::vector<tovix::basekit::ModuleRow> &stockModules();

// "系统检测到您只登记一个仓库,调拔功能必须存在多个仓库方可使用!".
QString singleWarehouseText();

// Adds the stock rows to the entry's table.
void registerStockModules(tovix::basekit::ModuleTable &table);

} // namespace tovix::stock
