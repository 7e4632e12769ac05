#pragma once
// The module rows of the stock documents, for the RV_CK entry's table.
#include "platform/basekit/forms/module_entry.h"

#include <vector>

namespace tovix::stock {

// 217 领料单, 218 退料单, 219 商品入仓, 232 报废单, 221 组装单, 222 拆分单:
// lists, created with the
// host frame as owner, Tag = code, InitForm with a copy of the record.
std::vector<tovix::basekit::ModuleRow> stockDocumentModules();

// 233 调拨单, a list as those; the entry registers it behind the refusal
// while one warehouse is registered.
tovix::basekit::ModuleRow transferModule(tovix::basekit::ModulePrecheck pre = {});

} // namespace tovix::stock
