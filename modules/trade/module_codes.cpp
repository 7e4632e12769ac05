#include "modules/trade/module_codes.h"

#include "modules/stock/stock_modules.h"
#include "platform/basekit/forms/common_form.h"

// Orders and quotations.
#include "modules/trade/orders/order_forms.h"
// Summary and detail reports.
#include "modules/trade/reports/report_forms.h"
// Deliveries and goods receipts.
#include "modules/trade/deliveries/drawn_forms.h"
// Cash sales and cash purchases.
#include "modules/trade/cash/cash_forms.h"
// Sales and purchase returns.
#include "modules/trade/returns/return_forms.h"

namespace tovix::trade {

using namespace tovix::basekit;

const std::vector<ModuleRow> &tradeModules()
{
    // One row per module code.
    static const std::vector<ModuleRow> rows = {
        listModule<TCK200>(197, "销售报价"),
        listModule<TCK201>(201, "销售订单"),
        listModule<TCK204>(204, "销售退货单"),
        listModule<TCK211>(211, "采购订单"),
        listModule<TCK214>(214, "采购退货单"),
        listModule<TCK200M>(198, "报价明细表"),
        listModule<TCK211G>(261, "采购汇总表"),
        listModule<TCK211M>(262, "采购明细表"),
        listModule<TCK201G>(271, "销售汇总表"),
        listModule<TCK201M>(272, "销售明细表"),
        listModule<TCK202>(202, "销售开单"),
        listModule<TCK212>(212, "采购收货"),
        listModule<TCK203>(203, "现款销售"),
        listModule<TCK213>(213, "现款采购"),
    };
    return rows;
}

void registerTradeModules(ModuleTable &table) { table.add(tradeModules()); }

const ModuleTable &moduleTable()
{
    static const ModuleTable table = [] {
        ModuleTable t(ModuleTable::Unknown::Dispinfo);
        registerTradeModules(t);
        tovix::stock::registerStockModules(t);
        return t;
    }();
    return table;
}

} // namespace tovix::trade
