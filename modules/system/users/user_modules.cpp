/*
 * Gives the module rows that open the user list under code 911 and the role list under code 912.
 */
#include "modules/system/users/user_modules.h"

#include "modules/system/users/user_forms.h"

namespace tovix::sys {

using tovix::basekit::listModule;

std::vector<tovix::basekit::ModuleRow> userModules()
{
    return {listModule<Tsys_user>(911, "用户管理"), listModule<Tsys_user_sp>(912, "用户角色")};
}

} // namespace tovix::sys
