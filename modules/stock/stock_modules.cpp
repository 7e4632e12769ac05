#include "modules/stock/stock_modules.h"

#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/u_glo.h"

// The stock documents and opening stock.
#include "modules/stock/arrival/arrival_forms.h"
#include "modules/stock/counts/count_forms.h"
#include "modules/stock/documents/stock_documents.h"
#include "modules/stock/opening/opening_stock_forms.h"
// The month-end closing and the system settings.
#include "modules/stock/closing/closing_forms.h"
#include "modules/stock/settings/settings_forms.h"
// The initialisation tools.
#include "modules/stock/init/init_forms.h"
// The in/out reports and the item's movement detail.
#include "modules/stock/inout/inout_forms.h"
// The current-stock and year reports.
#include "modules/stock/holdings/holdings_forms.h"
#include "modules/stock/yearly/year_report_forms.h"
// The stock and business analyses.
#include "modules/stock/analysis/analysis_forms.h"

#include <utility>

namespace tovix::stock {

using namespace tovix::basekit;

namespace {

// A transfer needs a second warehouse.
bool transfersPossible(const Trecord &)
{
    if (!U_glo().G_CKCOUNT_C)
        return true;
    DISPINFO(singleWarehouseText(), MsgNotice);
    return false;
}

} // namespace

const std::vector<ModuleRow> &stockModules()
{
    // One row per module code.
    static const std::vector<ModuleRow> rows = [] {
        std::vector<ModuleRow> r = stockDocumentModules();
        r.push_back(transferModule(transfersPossible));
        r.push_back(listModule<TCK234>(234, "调拨到货点收", transfersPossible));
        r.push_back(listModule<Tck341>(241, "期初库存"));
        for (ModuleRow &count : countModules())
            r.push_back(std::move(count));
        r.push_back(dialogModule<TCK342>(242, "库存期间月结"));
        r.push_back(dialogModule<TRVsys_co>(901, "系统设置"));
        // The initialisation tools.
        r.push_back(dialogModule<TCKS01>(932, "系统初始化"));
        r.push_back(dialogModule<TCKS02>(933, "帐套清转"));
        // The in/out reports.
        r.push_back(listModule<TCK252>(252, "进出存分类表"));
        r.push_back(listModule<TCK253>(253, "进出存汇总表"));
        r.push_back(listModule<TCK254>(254, "进出存明细表"));
        // The current-stock and year reports.
        r.push_back(listModule<TCK255>(255, "库存分布查询"));
        r.push_back(listModule<TCK255A>(256, "库存查询"));
        r.push_back(listModule<TCK263>(263, "采购年报表(金额)"));
        r.push_back(listModule<TCK273>(273, "销售年报表(金额)"));
        r.push_back(listModule<TCK283>(283, "保质期提醒"));
        // The stock and business analyses.
        r.push_back(listModule<TCK281>(281, "库存综合分析"));
        r.push_back(listModule<TCK282>(282, "经营综合分析"));
        return r;
    }();
    return rows;
}

QString singleWarehouseText()
{
    return QStringLiteral("系统检测到您只登记一个仓库,调拔功能必须存在多个仓库方可使用!");
}

void registerStockModules(ModuleTable &table)
{
    table.add(stockModules());
}

} // namespace tovix::stock
