#include "modules/finance/module_codes.h"

#include "platform/basekit/forms/common_form.h"

namespace tovix::finance {

using tovix::basekit::listModule;
using tovix::basekit::ModuleRow;

const std::vector<ModuleRow> &financeModules()
{
    // One row per module code.
    static const std::vector<ModuleRow> rows = {
    };
    return rows;
}

const std::vector<int> &silentCodes()
{
    static const std::vector<int> codes = {612, 621, 622, 623, 624, 625, 719};
    return codes;
}

const tovix::basekit::ModuleTable &financeModuleTable()
{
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
