#pragma once
// The users' and roles' codes: 911, 912.
#include "modules/system/common/sys_module.h"

#include <vector>

namespace tovix::sys {

std::vector<SysModule> userModules();

} // namespace tovix::sys
