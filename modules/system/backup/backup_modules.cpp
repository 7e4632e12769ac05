#include "modules/system/backup/backup_modules.h"

#include "modules/system/backup/backup_form.h"

namespace tovix::sys {

using tovix::basekit::dialogModule;

std::vector<tovix::basekit::ModuleRow> backupModules()
{
    return {dialogModule<Tsys_back>(931, "备份/还原")};
}

} // namespace tovix::sys
