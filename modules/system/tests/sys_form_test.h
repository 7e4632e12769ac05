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

// The fixture user holds every right of the system administration modules,
// as the administrator who uses these forms does: the server refuses their
// changes to users, rights and logs to anyone else.
inline void grantSystemRights(tovix::testing::TestDatabase &db)
{
    QString sql;
    for (int module : {901, 902, 911, 912, 921, 922, 923, 931, 932})
        sql += QStringLiteral("INSERT INTO sys_USER_LIST (USER_ID, MOD_ID, READER_ALL, READER_BM, READER_ME, NEW, MODIFY, "
                              "DELETED, PRINTED, EXCEL, OT1, OT2, OT3) VALUES ('%1', %2, '1','1','1','1','1','1','1','1','1',"
                              "'1','1');")
                   .arg(QLatin1String(tovix::testing::TestDatabase::kUser))
                   .arg(module);
    db.run(sql);
}

class SysFormTest : public tovix::testing::ModuleFormTest<&ProcSys> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        grantSystemRights(*db);
    }
};

} // namespace tovix::sys::testing
