#pragma once
// The fixture the document forms' tests share: the module opened through
// the library's entry on a RecordingHost (DocumentFormTestOn: the same over
// any form-test base, for lists the test builds), the rows every document needs
// (the unit "01", the customer K1, the supplier G1, the warehouse "01", the
// delivery method "01", the salesman Y1), the test user logged in with the
// formats of the quantity, price and amount, and a modal driver that
// confirms the list's filter and hands the editor to onEditor.
#include "modules/documents/document_forms.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/form_test.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

namespace tovix::testing {

template <class Base, class Editor>
class DocumentFormTestOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->db->run("IF NOT EXISTS (SELECT 1 FROM D1003 WHERE DW_ID='01') INSERT INTO D1003 (DW_ID, DW_NAME) VALUES "
                      "('01','个');"
                      "INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K1','甲公司');"
                      "INSERT INTO D1103 (KH_GYS_ID, KG_NAME) VALUES ('G1','乙工厂');"
                      "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01','总仓');"
                      "INSERT INTO D1011 (SEND_ID, SEND_NAME) VALUES ('01','自提');"
                      "INSERT INTO D1101 (YW_ID, YW_NAME) VALUES ('Y1','张三');");
        auto &g = tovix::basekit::U_glo();
        g.G_UserId = TestDatabase::kUser;
        g.G_UserName = QStringLiteral("测试员");
        g.G_ckid = "01";
        g.G_CkName = QStringLiteral("总仓");
        g.G_QtyFormat = "0.000";
        g.G_PriceFormat = "0.00";
        g.G_AmountFormat = "0.00";
        g.GPARAM4 = false;
    }
    void TearDown() override
    {
        driver.reset();
        Base::TearDown();
    }

    // The modal driver: each form shown modally is activated; onOther may
    // take it first; a filter goes to onFilter, or is confirmed with F2; an
    // editor goes to onEditor.
    void driveModals()
    {
        driver.reset(); // a driver put back after the new one would undo it
        driver = std::make_unique<tovix::basekit::ScopedModalDriver>([this](tovix::basekit::TFrm_Base &f) {
            FormTest::activate(&f);
            FormTest::settle();
            if (onOther && onOther(f))
                return;
            if (auto *filter = qobject_cast<tovix::documents::DocumentFilter *>(&f)) {
                if (onFilter)
                    onFilter(*filter);
                else
                    QTest::keyClick(filter->Edit1, Qt::Key_F2);
            } else if (auto *e = qobject_cast<Editor *>(&f); e && onEditor) {
                onEditor(*e);
            }
        });
    }

    std::function<void(Editor &)> onEditor;
    std::function<void(tovix::documents::DocumentFilter &)> onFilter;
    std::function<bool(tovix::basekit::TFrm_Base &)> onOther;
    std::unique_ptr<tovix::basekit::ScopedModalDriver> driver;
};

template <tovix::basekit::ModuleEntry Entry, class Editor>
class DocumentFormTest : public DocumentFormTestOn<ModuleFormTest<Entry>, Editor> {};

} // namespace tovix::testing
