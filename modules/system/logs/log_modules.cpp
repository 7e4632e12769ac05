/*
 * Returns the three log list forms as module rows, under codes 921, 922 and 923 with their
 * captions.
 */
#include "modules/system/logs/log_modules.h"

#include "modules/system/logs/log_forms.h"

namespace tovix::sys {

using tovix::basekit::listModule;

std::vector<tovix::basekit::ModuleRow> logModules()
{
    return {listModule<Tsys_log_err>(921, "系统错误日记"), listModule<Tsys_log_iud>(922, "用户操作日记"),
            listModule<Tsys_login>(923, "用户登录日记")};
}

} // namespace tovix::sys
