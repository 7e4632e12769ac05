// A plug-in for the tests that lacks the entry its code needs.
#include "platform/basekit/module_host.h"

extern "C" TOVIX_MODULE_EXPORT void ProcDLL3(const tovix::basekit::Trecord *, tovix::basekit::ModuleHost *) {}
