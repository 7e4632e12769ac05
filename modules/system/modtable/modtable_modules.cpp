#include "modules/system/modtable/modtable_modules.h"

namespace tovix::sys {

std::vector<SysModule> modtableModules()
{
    // Placeholder until Tsys_modul exists: singleListModule<Tsys_modul>(902, "系统模块设定").
    return {};
}

} // namespace tovix::sys
