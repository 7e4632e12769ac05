#include "modules/system/module_codes.h"

#include "platform/basekit/forms/common_form.h"

// One include per area: each area lists its own rows.
#include "modules/system/backup/backup_modules.h"
#include "modules/system/logs/log_modules.h"
#include "modules/system/modtable/modtable_modules.h"
#include "modules/system/users/user_modules.h"

#include <algorithm>

namespace tovix::sys {

const std::vector<SysModule> &sysModules()
{
    static const std::vector<SysModule> rows = [] {
        std::vector<SysModule> all;
        for (auto area : {modtableModules, userModules, logModules, backupModules})
            for (SysModule &m : area())
                all.push_back(std::move(m));
        std::sort(all.begin(), all.end(), [](const SysModule &a, const SysModule &b) { return a.code < b.code; });
        return all;
    }();
    return rows;
}

const tovix::basekit::ModuleTable &sysModuleTable()
{
    static const tovix::basekit::ModuleTable table = [] {
        tovix::basekit::ModuleTable t(tovix::basekit::ModuleTable::Unknown::Ignore);
        for (const SysModule &m : sysModules()) {
            auto create = [create = m.create, caption = m.caption](QWidget *owner) {
                auto *f = create(owner);
                f->setCaption(caption);
                return f;
            };
            switch (m.kind) {
            case SysModule::Kind::List:
                t.list(m.code, create);
                break;
            case SysModule::Kind::SingleList:
                t.list(m.code, create, true);
                break;
            case SysModule::Kind::Dialog:
                t.dialog(m.code, create);
                break;
            }
        }
        return t;
    }();
    return table;
}

} // namespace tovix::sys
