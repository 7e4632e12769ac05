// Cash and bank accounts driven as a user drives them: the list without a
// filter, a new account's ledger account, the ledger pick list and check.
#include "modules/base/partners/tests/partners_fixture.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/result_rows.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace tovix::base;
using namespace tovix::basekit;
using tovix::base::testing::PartnerFormTest;
using tovix::testing::Rows;
using tovix::testing::rowsOf;

using tovix::testing::typeText;
namespace {

class CashBankForms : public PartnerFormTest {
protected:
    void SetUp() override
    {
        PartnerFormTest::SetUp();
        db->run("INSERT INTO D601 (KM_ID, KM_NAME) VALUES ('100101', '备用金'), ('100201', '工行')");
    }
};

TEST_F(CashBankForms, TheListLoadsAtOnceWithoutAFilter)
{
    TB122 *list = open<TB122>(122);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Caption(), QStringLiteral("现金银行"));
    EXPECT_FALSE(list->Act_Filter->isVisible());
    list->AdoQry_Main->setIndexFieldNames("JY_ID");
    EXPECT_EQ(column(list->AdoQry_Main, "JY_ID"), (QStringList{"0", "1"}));
    EXPECT_EQ(column(list->AdoQry_Main, "CLSNAME"), (QStringList{QStringLiteral("系统使用"), QStringLiteral("现金")}));
}

TEST_F(CashBankForms, NewAccountsGetALedgerAccountOfTheirClass)
{
    TB122 *list = open<TB122>(122);
    const struct {
        const char *number;
        bool cash;
        const char *row;
    } cases[] = {
        {"b2", false, "B2|1|6222 01|工行深圳|10020001"},
        {"C3", true, "C3|0|||10010001"},
    };
    for (const auto &c : cases) {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &card = dynamic_cast<TB122_1 &>(f);
            activate(&card);
            EXPECT_EQ(QApplication::focusWidget(), card.Edit1);
            EXPECT_TRUE(card.RB1->isChecked());
            typeText(card.Edit1, c.number);
            typeText(card.Edit2, QStringLiteral("新帐户"));
            if (c.cash)
                QTest::mouseClick(card.RB2, Qt::LeftButton);
            typeText(card.Edit3, "6222 01");
            typeText(card.Edit4, QStringLiteral("工行深圳"));
            QTest::keyClick(card.Edit4, Qt::Key_F2);
        });
        list->Act_Add->trigger();
        const QString number = QString::fromLatin1(c.number).toUpper();
        EXPECT_EQ(db->value("SELECT JY_ID + '|' + CONVERT(varchar(2), CLASSID) + '|' + YH_NUM + '|' + YH_NAME + '|' + "
                            "KM_ID FROM D1010 WHERE JY_ID='" + number + "'"),
                  QString::fromUtf8(c.row));
        const QString ledger = QString::fromUtf8(c.row).section(u'|', 4);
        EXPECT_EQ(db->value("SELECT KM_NAME FROM D601 WHERE KM_ID='" + ledger + "'"), QStringLiteral("新帐户"));
        list->AdoQry_Main->locate("JY_ID", number);
        EXPECT_EQ(list->AdoQry_Main->fieldByName("KM_ID")->asString(), ledger);
        EXPECT_EQ(list->AdoQry_Main->fieldByName("CLSNAME")->asString(), cashBankClassName(!c.cash));
    }
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(CashBankForms, ATakenNumberIsRefused)
{
    TB122 *list = open<TB122>(122);
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto &card = dynamic_cast<TB122_1 &>(f);
        activate(&card);
        typeText(card.Edit1, "1");
        QTest::keyClick(card.Edit1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), card.Edit1);
        card.btn_Cancel->click();
    });
    list->Act_Add->trigger();
    EXPECT_EQ(sink->lastText(), QStringLiteral("帐户编号已登记!"));
}

TEST_F(CashBankForms, TheLedgerAccountMustLieUnderTheClass)
{
    db->run("UPDATE D1010 SET KM_ID='100101' WHERE JY_ID='1'");
    TB122 *list = open<TB122>(122);
    list->AdoQry_Main->locate("JY_ID", "1");
    const struct {
        bool bank;
        const char *account;
        const char *message; // "" accepted and saved
    } cases[] = {
        {false, "100201", "该类的科目不存在!"},
        {true, "100101", "该类的科目不存在!"},
        {true, "100201", ""},
        {false, "100101", ""},
    };
    for (const auto &c : cases) {
        sink->clear();
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &card = dynamic_cast<TB122_1 &>(f);
            activate(&card);
            QTest::mouseClick(c.bank ? card.RB1 : card.RB2, Qt::LeftButton);
            typeText(card.KM_ID, c.account);
            QTest::keyClick(card.KM_ID, Qt::Key_Tab);
            settle();
            QTest::keyClick(card.Edit2, Qt::Key_F2);
            if (card.isVisible())
                card.btn_Cancel->click();
        });
        list->Act_Edit->trigger();
        EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.message)) << c.account << " bank " << c.bank;
        if (!*c.message) {
            EXPECT_EQ(db->value("SELECT KM_ID FROM D1010 WHERE JY_ID='1'"), c.account);
        }
    }
}

TEST_F(CashBankForms, TheLedgerButtonOffersTheAccountsOfTheClass)
{
    TB122 *list = open<TB122>(122);
    QStringList offered;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        if (auto *pick = f.findChild<QTableWidget *>("list")) {
            for (int r = 0; r < pick->rowCount(); ++r)
                offered << pick->item(r, 0)->text();
            pick->selectRow(pick->rowCount() - 1);
            f.setModalResult(mrOk);
            return;
        }
        auto &card = dynamic_cast<TB122_1 &>(f);
        activate(&card);
        typeText(card.Edit1, "9");
        card.KM_ID->setFocus();
        settle();
        card.KM_ID->EditButtonClick();
        EXPECT_EQ(card.KM_ID->text(), "100201");
        card.btn_Cancel->click();
    });
    list->Act_Add->trigger();
    EXPECT_EQ(offered, (QStringList{"1002", "100201"}));
}

} // namespace
