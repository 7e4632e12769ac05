// The library's entry: the host calls it with the call record of the module
// the user chose and its own frame. Every call opens a new form.
#include "modules/finance/module_codes.h"
#include "platform/basekit/module_host.h"

extern "C" TOVIX_MODULE_EXPORT void ProcDLL6(const tovix::basekit::Trecord *record,
                                             tovix::basekit::ModuleHost *host)
{
    if (record && host)
        tovix::finance::financeModuleTable().open(*record, *host);
}
