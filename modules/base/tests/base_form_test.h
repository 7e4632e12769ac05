#pragma once
// The seeds of the library's form tests: modules opened through ProcDLL1 as
// the host opens them, and the category, units and warehouse an item card
// picks.
#include "platform/basekit/forms/record_card.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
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

// A register's test: the list of a module code opened with every right, and
// a modal driver that hands each card the list opens to onCard. A form that
// is no card (a filter, a rights dialog) goes to answer first.
template <class List>
class RegisterFormTest : public tovix::testing::DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        driver = std::make_unique<tovix::basekit::ScopedModalDriver>([this](tovix::basekit::TFrm_Base &f) {
            activate(&f);
            settle();
            if (answer(f))
                return;
            if (onCard)
                onCard(static_cast<tovix::basekit::TFrm_Record_Card &>(f));
        });
    }
    void TearDown() override
    {
        driver.reset();
        DbFormTest::TearDown();
    }

    // True when the test answered the form itself.
    virtual bool answer(tovix::basekit::TFrm_Base &) { return false; }

    std::unique_ptr<List> open(int code)
    {
        auto form = tovix::testing::openModule<List>(&ProcDLL1, code);
        if (!form)
            ADD_FAILURE() << "no module " << code;
        return form;
    }

    std::function<void(tovix::basekit::TFrm_Record_Card &)> onCard;
    std::unique_ptr<tovix::basekit::ScopedModalDriver> driver;
};

} // namespace tovix::base::testing
