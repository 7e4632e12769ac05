// The library's entries: the host calls ProcSys with the call record of the
// module the user chose and its own frame. ProcDLL3, ProcDLL4 and ProcDLL5
// take the same parameters and do nothing.
#include "modules/system/module_codes.h"
#include "platform/basekit/module_host.h"

extern "C" TOVIX_MODULE_EXPORT void ProcSys(const tovix::basekit::Trecord *record,
                                            tovix::basekit::ModuleHost *host)
{
    if (record && host)
        tovix::sys::sysModuleTable().open(*record, *host);
}

extern "C" TOVIX_MODULE_EXPORT void ProcDLL3(const tovix::basekit::Trecord *, tovix::basekit::ModuleHost *) {}
extern "C" TOVIX_MODULE_EXPORT void ProcDLL4(const tovix::basekit::Trecord *, tovix::basekit::ModuleHost *) {}
extern "C" TOVIX_MODULE_EXPORT void ProcDLL5(const tovix::basekit::Trecord *, tovix::basekit::ModuleHost *) {}
