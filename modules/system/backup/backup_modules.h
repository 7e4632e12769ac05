#pragma once
// The backup's code: 931.
#include "modules/system/common/sys_module.h"

#include <vector>

namespace tovix::sys {

std::vector<SysModule> backupModules();

} // namespace tovix::sys
