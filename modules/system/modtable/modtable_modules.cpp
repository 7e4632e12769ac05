#include "modules/system/modtable/modtable_modules.h"

#include "modules/system/modtable/module_table.h"

namespace tovix::sys {

std::vector<SysModule> modtableModules()
{
    return {singleListModule<Tsys_modul>(902, "系统模块设定")};
}

} // namespace tovix::sys
