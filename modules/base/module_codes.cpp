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

namespace {

template <class Form>
BaseModule form(int code, const char *caption)
{
    return {code, QString::fromUtf8(caption), [](QWidget *owner) { return new Form(owner); }};
}

} // namespace

const std::vector<BaseModule> &baseModules()
{
    // One row per module code.
    static const std::vector<BaseModule> rows = {
        form<TB001>(101, "商品基本资料"),
        form<TB001A>(102, "商品标签"),
        // Flat and tree registers.
        form<TB003>(103, "计量单位资料"),
        form<TB004>(104, "类别资料设定"),
        form<TB007>(107, "仓库基本资料"),
        form<TB008>(108, "部门基本资料"),
        form<TB006>(111, "区域详细划分"),
        form<TB002>(112, "公司职员"),

        // Partners and accounts.
        form<TB113>(113, "客户基本资料"),
        form<TB114>(114, "供应商基本资料"),
        form<TB122>(122, "现金银行"),
        // Delivery, payment methods and currencies.
        form<TB123>(123, "送货方式资料"),
        form<TB124>(124, "付款方式"),
        form<TB125>(125, "货币基本资料"),

    };
    return rows;
}

const tovix::basekit::ModuleTable &baseModuleTable()
{
    static const tovix::basekit::ModuleTable table = [] {
        tovix::basekit::ModuleTable t(tovix::basekit::ModuleTable::Unknown::PlainBox);
        for (const BaseModule &m : baseModules())
            t.list(m.code, [create = m.create, caption = m.caption](QWidget *owner) {
                auto *f = create(owner);
                f->setCaption(caption);
                return f;
            });
        return t;
    }();
    return table;
}

} // namespace tovix::base
