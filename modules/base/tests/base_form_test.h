#pragma once
// What the library's form tests share on the test database: a module opened
// through ProcDLL1 as the host opens it, typing as a user types, and the
// category, units and warehouse an item card picks.
#include "modules/base/tests/register_testing.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"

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

class BaseFormTest : public tovix::testing::DbFormTest {
protected:
    void TearDown() override
    {
        host.reset();
        DbFormTest::TearDown();
    }

    // Opens the module in a new host as the host program does, with the
    // given rights; `answer` drives the dialogs shown while it opens (a
    // list's filter). The module's form, or null.
    template <class Form>
    Form *openHosted(int code, const QString &rights, const tovix::basekit::ModalDriver &answer)
    {
        host = std::make_unique<tovix::testing::RecordingHost>();
        const tovix::basekit::Trecord r = recordFor(code, rights);
        {
            tovix::basekit::ScopedModalDriver driver(answer);
            ProcDLL1(&r, host.get());
        }
        auto forms = host->frameWidget.findChildren<Form *>(Qt::FindDirectChildrenOnly);
        return forms.isEmpty() ? nullptr : forms.front();
    }

    // Types into an edit as a user does: focus, replace, text (an input
    // method commits Chinese text at once).
    static void type(QLineEdit *e, const QString &text)
    {
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 128;
        if (latin)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }

    std::unique_ptr<tovix::testing::RecordingHost> host;
};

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
