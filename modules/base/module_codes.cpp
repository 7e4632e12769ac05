#include "modules/base/module_codes.h"

#include "platform/basekit/forms/common_form.h"

// Registers: one include per area.
#include "modules/base/registers/flat_forms.h"
#include "modules/base/trees/tree_forms.h"

// Item filter, price tags and pictures.
#include "modules/base/itemquery/tag_forms.h"
#include "modules/base/items/item_list_form.h"

// Partners and accounts.
#include "modules/base/partners/cash_bank_forms.h"
#include "modules/base/partners/partner_forms.h"

namespace tovix::base {

using tovix::basekit::listModule;
using tovix::basekit::ModuleRow;

const std::vector<ModuleRow> &baseModules()
{
    // One row per module code.
    static const std::vector<ModuleRow> rows = {
        listModule<TB001>(101, "商品基本资料"),
        listModule<TB001A>(102, "商品标签"),
        // Flat and tree registers.
        listModule<TB003>(103, "计量单位资料"),
        listModule<TB004>(104, "类别资料设定"),
        listModule<TB007>(107, "仓库基本资料"),
        listModule<TB008>(108, "部门基本资料"),
        listModule<TB006>(111, "区域详细划分"),
        listModule<TB002>(112, "公司职员"),

        // Partners and accounts.
        listModule<TB113>(113, "客户基本资料"),
        listModule<TB114>(114, "供应商基本资料"),
        listModule<TB122>(122, "现金银行"),
        // Delivery, payment methods and currencies.
        listModule<TB123>(123, "送货方式资料"),
        listModule<TB124>(124, "付款方式"),
        listModule<TB125>(125, "货币基本资料"),

    };
    return rows;
}

const tovix::basekit::ModuleTable &baseModuleTable()
{
    static const tovix::basekit::ModuleTable table = [] {
        tovix::basekit::ModuleTable t(tovix::basekit::ModuleTable::Unknown::PlainBox);
        t.add(baseModules());
        return t;
    }();
    return table;
}

} // namespace tovix::base
