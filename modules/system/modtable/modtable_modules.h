#pragma once
// The module table's code: 902.
#include "modules/system/common/sys_module.h"

#include <vector>

namespace tovix::sys {

std::vector<SysModule> modtableModules();

} // namespace tovix::sys
