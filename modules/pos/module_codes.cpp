#include "modules/pos/module_codes.h"

#include "modules/pos/promotions/promotion_forms.h"
#include "platform/basekit/forms/common_form.h"

namespace tovix::pos {

using tovix::basekit::ModuleRow;

const std::vector<ModuleRow> &posModules()
{
    // One row per module code.
    static const std::vector<ModuleRow> rows = {
        tovix::basekit::withUserParams(tovix::basekit::listModule<TV704>(704, "促销方案")),
    };
    return rows;
}

const tovix::basekit::ModuleTable &posModuleTable()
{
    static const tovix::basekit::ModuleTable table = [] {
        tovix::basekit::ModuleTable t(tovix::basekit::ModuleTable::Unknown::Dispinfo);
        t.add(posModules());
        return t;
    }();
    return table;
}

} // namespace tovix::pos
