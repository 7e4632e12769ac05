/*
 * Collects the module rows of the modtable, user, log and backup areas into one list sorted by
 * code, and builds the entry table from that list. Both are built once, on first call, in
 * function-local statics. sysModuleTable reads sysModules, so the table is always built from the
 * sorted rows.
 */
#include "modules/system/module_codes.h"

#include "platform/basekit/forms/common_form.h"

// One include per area: each area lists its own rows.
#include "modules/system/backup/backup_modules.h"
#include "modules/system/logs/log_modules.h"
#include "modules/system/modtable/modtable_modules.h"
#include "modules/system/users/user_modules.h"

#include <algorithm>

namespace tovix::sys {

using tovix::basekit::ModuleRow;

const std::vector<ModuleRow> &sysModules()
{
    static const std::vector<ModuleRow> rows = [] {
        std::vector<ModuleRow> all;
        for (auto area : {modtableModules, userModules, logModules, backupModules})
            for (ModuleRow &m : area())
                all.push_back(std::move(m));
        // The list is ordered by code alone, so it does not depend on the order the areas are
        // listed in; rows with equal codes keep no guaranteed order.
        std::sort(all.begin(), all.end(), [](const ModuleRow &a, const ModuleRow &b) { return a.code < b.code; });
        return all;
    }();
    return rows;
}

const tovix::basekit::ModuleTable &sysModuleTable()
{
    static const tovix::basekit::ModuleTable table = [] {
        // With Ignore, a code the table has no row for is passed over rather than reported.
        tovix::basekit::ModuleTable t(tovix::basekit::ModuleTable::Unknown::Ignore);
        t.add(sysModules());
        return t;
    }();
    return table;
}

} // namespace tovix::sys
