/*
 * Maps the finance module codes to what they open. There is one list row per code, giving the form
 * class it creates and its caption, plus a list of codes that are accepted without opening
 * anything. A table combining both is built once for the library's entry to look codes up in.
 */
#include "modules/finance/module_codes.h"

#include "modules/finance/reports/report_forms.h"
#include "platform/basekit/forms/common_form.h"

// Opening balances.
#include "modules/finance/balances/balance_forms.h"
// Receipts and payments.
#include "modules/finance/settlements/settlement_forms.h"

namespace tovix::finance {

using tovix::basekit::listModule;
using tovix::basekit::ModuleRow;

// Class numbers do not always match codes: 632 and 633 create TCW631M and TCW631G, and 642 and 643
// create TCW641M and TCW641G.
const std::vector<ModuleRow> &financeModules()
{
    // One row per module code.
    static const std::vector<ModuleRow> rows = {
        listModule<TCW628>(628, "期初应收款"),
        listModule<TCW629>(629, "期初应付款"),
        listModule<TCW631>(631, "销售收款"),
        listModule<TCW641>(641, "采购付款"),
        listModule<TCW631M>(632, "销售收款明细表"),
        listModule<TCW631G>(633, "销售收款汇总表"),
        listModule<TCW641M>(642, "采购付款明细表"),
        listModule<TCW641G>(643, "采购付款汇总表"),
    };
    return rows;
}

const std::vector<int> &silentCodes()
{
    // A fixed list; none of these codes has a row in financeModules.
    static const std::vector<int> codes = {612, 621, 622, 623, 624, 625, 719};
    return codes;
}

const tovix::basekit::ModuleTable &financeModuleTable()
{
    // An immediately invoked lambda fills the table once, on first use, adding the rows first and
    // then the silent codes. Later calls return the same object.
    static const tovix::basekit::ModuleTable table = [] {
        tovix::basekit::ModuleTable t(tovix::basekit::ModuleTable::Unknown::Dispinfo);
        t.add(financeModules());
        for (int code : silentCodes())
            t.nothing(code);
        return t;
    }();
    return table;
}

} // namespace tovix::finance
