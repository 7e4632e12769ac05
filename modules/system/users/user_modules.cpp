#include "modules/system/users/user_modules.h"

#include "modules/system/users/user_forms.h"

namespace tovix::sys {

std::vector<SysModule> userModules()
{
    return {listModule<Tsys_user>(911, "用户管理"), listModule<Tsys_user_sp>(912, "用户角色")};
}

} // namespace tovix::sys
