#pragma once
// The exported entry of libRV_POS.so: the host's module entry for the codes
// 7xx. The library lends its member card (Basekit's MemberCard) when it
// loads.
#include "platform/basekit/module_host.h"

extern "C" {
TOVIX_MODULE_EXPORT void ProcDLL7(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);
}
