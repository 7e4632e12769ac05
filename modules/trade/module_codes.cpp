#include "modules/trade/module_codes.h"

#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"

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

namespace {

template <class Form>
TradeModule form(int code, const char *caption)
{
    return {code, QString::fromUtf8(caption), [](QWidget *owner) { return new Form(owner); }};
}

} // namespace

const std::vector<TradeModule> &tradeModules()
{
    // One row per module code.
    static const std::vector<TradeModule> rows = {
        form<TCK200>(197, "销售报价"),
        form<TCK201>(201, "销售订单"),
        form<TCK204>(204, "销售退货单"),
        form<TCK211>(211, "采购订单"),
        form<TCK214>(214, "采购退货单"),
        form<TCK200M>(198, "报价明细表"),
        form<TCK211G>(261, "采购汇总表"),
        form<TCK211M>(262, "采购明细表"),
        form<TCK201G>(271, "销售汇总表"),
        form<TCK201M>(272, "销售明细表"),
        form<TCK202>(202, "销售开单"),
        form<TCK212>(212, "采购收货"),
        form<TCK203>(203, "现款销售"),
        form<TCK213>(213, "现款采购"),
    };
    return rows;
}

QString singleWarehouseText()
{
    return QStringLiteral("系统检测到您只登记一个仓库,调拔功能必须存在多个仓库方可使用!");
}

void registerTradeModules(ModuleTable &table)
{
    for (const TradeModule &m : tradeModules())
        table.list(m.code, [create = m.create, caption = m.caption](QWidget *owner) {
            auto *f = create(owner);
            f->setCaption(caption);
            return f;
        });
    // The transfers: the stock half registers their lists with this refusal
    // as their precheck.
    for (int code : {233, 234})
        table.custom(code, [](const Trecord &r, ModuleHost &) {
            DISPINFO(U_glo().G_CKCOUNT_C ? singleWarehouseText() : ModuleTable::unknownText(r.modcode), MsgNotice);
        });
}

const ModuleTable &moduleTable()
{
    static const ModuleTable table = [] {
        ModuleTable t(ModuleTable::Unknown::Dispinfo);
        registerTradeModules(t);
        return t;
    }();
    return table;
}

} // namespace tovix::trade
