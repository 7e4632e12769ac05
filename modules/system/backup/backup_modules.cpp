#include "modules/system/backup/backup_modules.h"

namespace tovix::sys {

std::vector<SysModule> backupModules()
{
    // Placeholder until Tsys_back exists: dialogModule<Tsys_back>(931, "备份/还原").
    return {};
}

} // namespace tovix::sys
