#include "modules/system/users/user_modules.h"

namespace tovix::sys {

std::vector<SysModule> userModules()
{
    // Placeholder until the forms exist: listModule<Tsys_user>(911, "用户管理"), listModule<Tsys_user_sp>(912, "用户角色").
    return {};
}

} // namespace tovix::sys
