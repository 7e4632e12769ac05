#include "modules/system/logs/log_modules.h"

namespace tovix::sys {

std::vector<SysModule> logModules()
{
    // Placeholder until the forms exist: listModule<Tsys_log_err>(921, "系统错误日记"), listModule<Tsys_log_iud>(922, "用户操作日记"), listModule<Tsys_login>(923, "用户登录日记").
    return {};
}

} // namespace tovix::sys
