#pragma once
// What the library's form tests share: its entries, and its modules opened
// through ProcSys as the host opens them.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"

extern "C" {
void ProcSys(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);
void ProcDLL3(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);
void ProcDLL4(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);
void ProcDLL5(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);
}

namespace tovix::sys::testing {

class SysFormTest : public tovix::testing::ModuleFormTest<&ProcSys> {};

} // namespace tovix::sys::testing
