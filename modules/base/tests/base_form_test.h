#pragma once
// The seeds of the library's form tests: modules opened through ProcDLL1 as
// the host opens them, and the category, units and warehouse an item card
// picks.
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

extern "C" void ProcDLL1(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

namespace tovix::base::testing {

// The category "01", the units "01" and "02" and the warehouse "0001".
inline void seedCardBasics(tovix::testing::TestDatabase &db)
{
    db.run("INSERT INTO D1004 (CLASS_ID, CLASS_NAME) VALUES ('01', '饮料')");
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('01', '瓶')");
    db.run("INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('02', '箱')");
    db.run("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('0001', '总仓')");
}

class BaseFormTest : public tovix::testing::ModuleFormTest<&ProcDLL1> {};

// An item card's test: the user TEST (测试员) logged in without automatic
// numbers, stock counted, the basics seeded, and a window to own the cards.
class CardFormTest : public BaseFormTest {
protected:
    void SetUp() override
    {
        BaseFormTest::SetUp();
        auto &g = tovix::basekit::U_glo();
        g.G_UserId = "TEST";
        g.G_UserName = QStringLiteral("测试员");
        g.GPARAM0 = false;
        g.G_CKCOUNT_C = true;
        seedCardBasics(*db);
        owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        owner.reset();
        BaseFormTest::TearDown();
    }

    std::unique_ptr<QWidget> owner;
};

} // namespace tovix::base::testing
