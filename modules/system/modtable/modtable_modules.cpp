/*
 * Registers the module table form as a single-list module, code 902, with its caption.
 */
#include "modules/system/modtable/modtable_modules.h"

#include "modules/system/modtable/module_table.h"

namespace tovix::sys {

using tovix::basekit::singleListModule;

std::vector<tovix::basekit::ModuleRow> modtableModules()
{
    return {singleListModule<Tsys_modul>(902, "系统模块设定")};
}

} // namespace tovix::sys
