// The flat registers driven as a user would: the list opens, the card adds,
// copies, edits; the list deletes; the rows written are read back.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include "modules/base/module_codes.h"
#include "modules/base/tests/base_form_test.h"
#include "lookup/dialogs/sys_link.h"
#include "modules/base/registers/flat_forms.h"
#include "platform/basekit/sql_literal.h"
#include "platform/core/silent_abort.h"
#include "platform/basekit/module_rights.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/lookup_edits/ext_edit.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace tovix::basekit;
using namespace tovix::base;
using tovix::testing::DbFormTest;

using tovix::testing::typeText;
namespace {

class FlatRegisters : public tovix::base::testing::RegisterFormTest<tovix::basekit::TFrm_Register_List> {
protected:
    void SetUp() override
    {
        RegisterFormTest::SetUp();
        db->run("DELETE FROM D1101; DELETE FROM D1008; DELETE FROM D1003; DELETE FROM D1011; DELETE FROM D1012;"
                "DELETE FROM D1001;"
                "INSERT INTO D1008 (BM_ID, BM_NAME, OID) VALUES ('01','办公室','Z'), ('02','门店','Z');"
                "INSERT INTO D1101 (YW_ID, YW_NAME, PYM, BM_ID, TEL, TC, BDATE, EDATE, T) VALUES"
                " ('A1','张三','ZS','01','5550101',0.05,'2024-01-02','2025-01-01',0),"
                " ('B2','李四','LS','02','5550202',0,'2024-03-04',NULL,1),"
                " ('C3','王五','WW',NULL,'',0,NULL,NULL,0);"
                "INSERT INTO D1003 (DW_ID, DW_NAME, PYM) VALUES ('01','个','G');"
                "INSERT INTO D1011 (SEND_ID, SEND_NAME, PYM) VALUES ('01','自提','ZT');"
                "INSERT INTO D1012 (FF_ID, FF_NAME, PYM) VALUES ('01','现金','XJ');"
                "INSERT INTO D1001 (HB_ID, HB_NAME, PYM, HB_BW, HB_HL) VALUES ('01','人民币','RMB',1,1);");
    }
    bool answer(TFrm_Base &f) override
    {
        auto *filter = qobject_cast<TB002F *>(&f);
        if (!filter)
            return false;
        filter->Edit1->setText(filterText);
        QTest::keyClick(filter->Edit1, Qt::Key_F2);
        return true;
    }

    QString filterText;
};

struct RegisterCase {
    int code;
    const char *table, *key, *nameColumn;
    const char *keep;     // a code in the seed
    const char *taken;    // the taken-code notice
    const char *nameCaption;
};

const RegisterCase kRegisters[] = {
    {112, "D1101", "YW_ID", "YW_NAME", "A1", "职员代号已登记!", "名称"},
    {103, "D1003", "DW_ID", "DW_NAME", "01", "单位编号已登记!", "单位名称"},
    {123, "D1011", "SEND_ID", "SEND_NAME", "01", "送货方式已登记!", "送货方式名称"},
    {124, "D1012", "FF_ID", "FF_NAME", "01", "付款方式代号已登记!", "付款方式"},
    {125, "D1001", "HB_ID", "HB_NAME", "01", "货币编号已登记!", "货币名称"},
};

TEST_F(FlatRegisters, AddCopyEditDeleteAndRefusals)
{
    for (const RegisterCase &c : kRegisters) {
        SCOPED_TRACE(c.table);
        sink->clear();
        calls->failWith.clear();
        const QString table = c.table, key = c.key, nameCol = c.nameColumn;
        auto rowsOf = [&] { return db->count("select count(*) from " + table); };
        auto nameOf = [&](const QString &code) {
            return db->value("select " + nameCol + " from " + table + " where " + key + "=" + QuotedStr(code));
        };
        auto list = open(c.code);
        ASSERT_TRUE(list);
        const int before = rowsOf();
        ASSERT_EQ(list->AdoQry_Main->recordCount(), c.code == 112 ? 2 : 1); // staff: with a department
        const bool staff = c.code == 112;

        // Add: a lower-case code is typed in capitals; a quote in the name is kept.
        onCard = [&](TFrm_Record_Card &card) {
            typeText(card.CodeEdit, "z1");
            EXPECT_EQ(card.CodeEdit->text(), "Z1");
            if (staff)
                typeText(qobject_cast<QLineEdit *>(card.control("BM_ID")), "01");
            typeText(card.NameEdit, "O'N");
            QTest::keyClick(card.NameEdit, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        EXPECT_EQ(rowsOf(), before + 1);
        EXPECT_EQ(nameOf("Z1"), "O'N");
        EXPECT_EQ(list->AdoQry_Main->fieldByName(key)->asString(), "Z1");
        EXPECT_EQ(list->AdoQry_Main->fieldByName(nameCol)->asString(), "O'N");
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();

        // A taken code: the notice, the focus stays in the code edit.
        QString focusAfter;
        onCard = [&](TFrm_Record_Card &card) {
            typeText(card.CodeEdit, c.keep);
            QTest::keyClick(card.CodeEdit, Qt::Key_Tab);
            settle();
            focusAfter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(card.CodeEdit, Qt::Key_Escape);
        };
        list->Act_Add->trigger();
        EXPECT_EQ(sink->lastText(), c.taken);
        EXPECT_EQ(focusAfter, "EDIT1");
        EXPECT_EQ(rowsOf(), before + 1);

        // A blank name is refused.
        sink->clear();
        onCard = [&](TFrm_Record_Card &card) {
            typeText(card.CodeEdit, "Z3");
            if (staff)
                typeText(qobject_cast<QLineEdit *>(card.control("BM_ID")), "01");
            typeText(card.NameEdit, "");
            QTest::keyClick(card.NameEdit, Qt::Key_F2);
            EXPECT_TRUE(card.isVisible());
            QTest::keyClick(card.CodeEdit, Qt::Key_Escape);
        };
        list->Act_Add->trigger();
        EXPECT_EQ(sink->lastText(), QStringLiteral("【%1】不能为空!").arg(c.nameCaption));
        EXPECT_EQ(rowsOf(), before + 1);

        // Copy-add from Z1: a new code, the other values copied.
        sink->clear();
        ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, key, "Z1"));
        onCard = [&](TFrm_Record_Card &card) {
            EXPECT_EQ(card.NameEdit->text(), "O'N");
            typeText(card.CodeEdit, "Z2");
            QTest::keyClick(card.NameEdit, Qt::Key_F2);
        };
        list->Act_CopyAdd->trigger();
        EXPECT_EQ(nameOf("Z2"), "O'N");
        EXPECT_EQ(rowsOf(), before + 2);

        // Edit: the code is locked, the name changes in the table and the list.
        ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, key, "Z1"));
        onCard = [&](TFrm_Record_Card &card) {
            EXPECT_TRUE(card.CodeEdit->isReadOnly());
            typeText(card.NameEdit, "新");
            QTest::keyClick(card.NameEdit, Qt::Key_F2);
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(nameOf("Z1"), "新");
        EXPECT_EQ(nameOf("Z2"), "O'N");
        EXPECT_EQ(list->AdoQry_Main->fieldByName(nameCol)->asString(), "新");

        // A failing batch: the error shows, the card stays open, the list row is as it was.
        calls->failWith = "连接已断开";
        bool stillOpen = false;
        onCard = [&](TFrm_Record_Card &card) {
            typeText(card.NameEdit, "坏");
            QTest::keyClick(card.NameEdit, Qt::Key_F2);
            stillOpen = card.isVisible();
            QTest::keyClick(card.NameEdit, Qt::Key_Escape);
        };
        list->Act_Edit->trigger();
        calls->failWith.clear();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(sink->lastText(), "连接已断开");
        EXPECT_EQ(list->AdoQry_Main->fieldByName(nameCol)->asString(), "新");
        EXPECT_EQ(nameOf("Z1"), "新");

        // Delete after the question.
        ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, key, "Z2"));
        sink->answer("y");
        list->Act_Delete->trigger();
        EXPECT_EQ(rowsOf(), before + 1);
        EXPECT_EQ(nameOf("Z2"), "");
        onCard = nullptr;
    }
}

TEST_F(FlatRegisters, StaffCardFieldsAndCommission)
{
    auto list = open(112);
    ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "YW_ID", "A1"));
    // Editing without changes writes the dates back as they were.
    onCard = [&](TFrm_Record_Card &card) {
        EXPECT_EQ(qobject_cast<QLineEdit *>(card.control("BDATE"))->text(), "2024-01-02");
        EXPECT_EQ(qobject_cast<QLineEdit *>(card.control("EDATE"))->text(), "2025-01-01");
        auto &staff = static_cast<TB002_1 &>(card);
        EXPECT_EQ(staff.bm_NAME->text(), "办公室");
        card.btn_ok->setEnabled(true);
        QTest::keyClick(card.NameEdit, Qt::Key_F2);
    };
    list->Act_Edit->trigger();
    EXPECT_EQ(db->value("select convert(varchar(10),BDATE,120) from D1101 where YW_ID='A1'"), "2024-01-02");
    EXPECT_EQ(db->value("select convert(varchar(10),EDATE,120) from D1101 where YW_ID='A1'"), "2025-01-01");

    struct Case {
        QString tc;
        QString message;
        double stored;
    };
    const Case cases[] = {
        {"1", "", 1.0},
        {"0.25", "", 0.25},
        {"1.01", "提成比不能大于1!应该在0.01~1.00之间", 0.25},
        {"x", "【提成比】必须是数字!", 0.25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tc.toStdString());
        sink->clear();
        ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "YW_ID", "A1"));
        QString focus;
        onCard = [&](TFrm_Record_Card &card) {
            auto &staff = static_cast<TB002_1 &>(card);
            typeText(staff.tc, c.tc);
            QTest::keyClick(staff.tc, Qt::Key_Tab);
            settle();
            focus = QApplication::focusWidget()->objectName();
            typeText(qobject_cast<QLineEdit *>(card.control("ADDR")), "中山路1号");
            typeText(qobject_cast<QLineEdit *>(card.control("EMAIL")), "a@b.cn");
            QTest::keyClick(card.NameEdit, Qt::Key_F2);
            if (card.isVisible())
                QTest::keyClick(card.NameEdit, Qt::Key_Escape);
        };
        list->Act_Edit->trigger();
        EXPECT_EQ(sink->lastText(), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(focus, "tc");
        }
        EXPECT_DOUBLE_EQ(db->value("select TC from D1101 where YW_ID='A1'").toDouble(), c.stored);
    }
    EXPECT_EQ(db->value("select ADDR + '|' + EMAIL from D1101 where YW_ID='A1'"), "中山路1号|a@b.cn");
}

TEST_F(FlatRegisters, SavingFromAFieldRunsItsExitCheckFirst)
{
    // F2 or the save button while the focus is still in the field: the
    // field's own check refuses as leaving it with Tab would.
    auto list = open(112);
    const struct {
        const char *field;
        const char *typed;
        const char *message;
        bool byButton;
    } cases[] = {
        {"tc", "5", "提成比不能大于1!应该在0.01~1.00之间", false},
        {"tc", "5", "提成比不能大于1!应该在0.01~1.00之间", true},
        {"BM_ID", "99", "99不存在!", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        sink->clear();
        ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "YW_ID", "A1"));
        bool stayedOpen = false;
        QString focus;
        onCard = [&](TFrm_Record_Card &card) {
            auto *edit = qobject_cast<QLineEdit *>(card.findChild<QWidget *>(c.field));
            ASSERT_TRUE(edit);
            typeText(edit, c.typed);
            if (c.byButton)
                card.btn_ok->click();
            else
                QTest::keyClick(edit, Qt::Key_F2);
            settle();
            stayedOpen = card.isVisible();
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::keyClick(card.NameEdit, Qt::Key_Escape);
        };
        list->Act_Edit->trigger();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(focus, c.field);
        EXPECT_TRUE(sink->lastText().contains(QString::fromUtf8(c.message))) << sink->lastText().toStdString();
        EXPECT_DOUBLE_EQ(db->value("select TC from D1101 where YW_ID='A1'").toDouble(), 0.05);
        EXPECT_EQ(db->value("select BM_ID from D1101 where YW_ID='A1'"), "01");
    }
}

TEST_F(FlatRegisters, StaffFilter)
{
    struct Case {
        QString text;
        QStringList codes;
    };
    const Case cases[] = {
        {"", {"A1", "B2"}},           // without a department: not listed
        {"a1", {"A1"}},               // code
        {"李", {"B2"}},               // name
        {"0101", {"A1"}},             // telephone
        {"ZS", {"A1"}},               // pinyin
        {"%", {}},                    // a pattern character is matched as itself
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        filterText = c.text;
        auto list = open(112);
        QStringList codes;
        for (list->AdoQry_Main->first(); !list->AdoQry_Main->eof(); list->AdoQry_Main->next())
            codes << list->AdoQry_Main->fieldByName("YW_ID")->asString();
        codes.sort();
        EXPECT_EQ(codes, c.codes);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(list->FilterForm->ConditionCaption, "编号/名称/拼音码    包含   " + c.text);
        }
    }
}

TEST_F(FlatRegisters, FilterlessListsHaveNoFilterAction)
{
    for (int code : {103, 123, 124, 125}) {
        auto list = open(code);
        EXPECT_FALSE(list->Act_Filter->isVisible());
        EXPECT_FALSE(list->Act_Filter->isEnabled());
        EXPECT_TRUE(list->AdoQry_Main->active());
    }
    auto staff = open(112);
    EXPECT_TRUE(staff->Act_Filter->isVisible());
}

TEST_F(FlatRegisters, PaymentCodeCheckSkippedWhileFilling)
{
    TB124_1 card;
    card.UserParam1 = "124";
    card.EntryMode = kModeAdd;
    card.CodeEdit->setText("01");
    card.Filling = true;
    EXPECT_NO_THROW(card.CodeExit());
    card.Filling = false;
    EXPECT_THROW(card.CodeExit(), tovix::SilentAbort);
    EXPECT_EQ(sink->lastText(), "付款方式代号已登记!");
}

TEST_F(FlatRegisters, CurrencyRateRoundTrips)
{
    auto list = open(125);
    onCard = [&](TFrm_Record_Card &card) {
        auto *rate = qobject_cast<QLineEdit *>(card.control("HB_HL"));
        EXPECT_EQ(rate->text(), "0.000000");
        typeText(card.CodeEdit, "US");
        typeText(card.NameEdit, "美元");
        typeText(rate, "7.123456");
        qobject_cast<QCheckBox *>(card.control("HB_BW"))->setChecked(false);
        QTest::keyClick(card.NameEdit, Qt::Key_F2);
    };
    list->Act_Add->trigger();
    EXPECT_EQ(db->value("select convert(varchar(20),HB_HL) + '|' + convert(varchar(1),HB_BW) from D1001 where HB_ID='US'"),
              "7.123456|0");
    QString shown;
    onCard = [&](TFrm_Record_Card &card) {
        shown = qobject_cast<QLineEdit *>(card.control("HB_HL"))->text();
        QTest::keyClick(card.NameEdit, Qt::Key_Escape);
    };
    list->Act_ReadOnly->trigger();
    EXPECT_EQ(shown, "7.123456");
}

TEST_F(FlatRegisters, EscInStaffCardClosesOnlyTheDepartmentLookup)
{
    auto list = open(112);
    bool lookupShown = false, cardOpenAfterEsc = false;
    onCard = [&](TFrm_Record_Card &card) {
        auto &staff = static_cast<TB002_1 &>(card);
        staff.BM_ID->setFocus();
        staff.BM_ID->EditButtonClick();
        settle();
        lookupShown = staff.BMLookup->isVisible();
        QTest::keyClick(staff.BM_ID, Qt::Key_Escape);
        settle();
        cardOpenAfterEsc = card.isVisible() && !staff.BMLookup->isVisible();
        QTest::keyClick(staff.NameEdit, Qt::Key_Escape);
    };
    list->Act_Add->trigger();
    EXPECT_TRUE(lookupShown);
    EXPECT_TRUE(cardOpenAfterEsc);
}

} // namespace
