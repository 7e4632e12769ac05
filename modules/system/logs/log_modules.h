#pragma once
// The logs' codes: 921, 922, 923.
#include "modules/system/common/sys_module.h"

#include <vector>

namespace tovix::sys {

std::vector<SysModule> logModules();

} // namespace tovix::sys
