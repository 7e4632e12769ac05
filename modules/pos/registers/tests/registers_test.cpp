// The terminals, shift classes and points rules driven as a user would: the
// list opens, the card adds and edits, the list deletes; the rows written
// are read back.
#include "modules/pos/registers/register_forms.h"
#include "modules/pos/tests/pos_form_test.h"

#include "lookup/dialogs/sys_link.h"

#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <functional>
#include <memory>

using namespace tovix::basekit;
using namespace tovix::pos;
using tovix::testing::typeText;

namespace {

class PosRegisters : public tovix::pos::testing::PosFormTest {
protected:
    void SetUp() override
    {
        PosFormTest::SetUp();
        driver = std::make_unique<ScopedModalDriver>([this](TFrm_Base &f) {
            activate(&f);
            settle();
            if (onCard)
                onCard(static_cast<TFrm_Record_Card &>(f));
        });
    }
    void TearDown() override
    {
        driver.reset();
        shifts.reset();
        PosFormTest::TearDown();
    }

    // The list of a register: 710 and 711 as the host opens them; the shift
    // classes, which no code opens, made and initialised here.
    TFrm_Register_List *open(const RegisterDescription &reg)
    {
        if (&reg == &terminalRegister())
            return openHosted<tV701>(710);
        if (&reg == &pointsRuleRegister())
            return openHosted<TV705>(711);
        shifts = std::make_unique<TV711>();
        shifts->InitForm(tovix::testing::moduleRecord(711, tovix::testing::kAllRights));
        return shifts.get();
    }

    // Opens the card in mode on the row with key (none: the current row),
    // runs steps and saves with F2; true when it closed saved.
    bool save(TFrm_Register_List &list, const QString &mode, const QString &key,
              const std::function<void(TFrm_Record_Card &)> &steps)
    {
        if (!key.isEmpty() && !tovix::testing::locateRow(*list.AdoQry_Main, list.Register.record.key, key))
            ADD_FAILURE() << "no row " << key.toStdString();
        bool saved = false;
        onCard = [&](TFrm_Record_Card &card) {
            steps(card);
            card.btn_ok->setEnabled(true);
            QTest::keyClick(card.focusWidget() ? card.focusWidget() : &card, Qt::Key_F2);
            settle();
            saved = card.ModalResult() == mrOk;
            if (card.isVisible())
                card.close();
        };
        (mode == kModeAdd ? list.Act_Add : list.Act_Edit)->trigger();
        onCard = nullptr;
        return saved;
    }

    static QLineEdit *edit(TFrm_Record_Card &card, const char *column)
    {
        return qobject_cast<QLineEdit *>(card.control(QLatin1String(column)));
    }

    std::function<void(TFrm_Record_Card &)> onCard;
    std::unique_ptr<ScopedModalDriver> driver;
    std::unique_ptr<TV711> shifts;
};

// One case per register: what the user changes, the row it leaves and the
// list row's text.
struct SaveCase {
    const RegisterDescription &(*reg)();
    QString mode;
    const char *key; // the row edited ("" for a new one)
    std::function<void(TFrm_Record_Card &)> typeIn;
    const char *stored; // the table's row
    const char *rowSql;
    const char *listField, *listText;
};

TEST_F(PosRegisters, AddAndEditLeaveTheRowsTheUserTyped)
{
    db->clock().set(QDateTime(QDate(2025, 6, 7), QTime(9, 30)));
    const SaveCase cases[] = {
        {&terminalRegister, kModeEdit, "002",
         [](TFrm_Record_Card &c) {
             EXPECT_EQ(edit(c, "ZD_NAME")->text(), "前台二号");
             EXPECT_EQ(c.findChild<QLabel *>("BDATE")->text(), "2024-01-02");
             typeText(edit(c, "ZD_NAME"), "O'后台");
             typeText(edit(c, "CK_ID"), "20");
             qobject_cast<QCheckBox *>(c.control("DB"))->setChecked(true);
             qobject_cast<QCheckBox *>(c.control("T"))->setChecked(false);
         },
         "O'后台:20:true:false:2024-01-02:2025-06-07",
         "SELECT ZD_NAME, CK_ID, DB, T, CONVERT(varchar(10), BDATE, 23), CONVERT(varchar(10), EDATE, 23) FROM D701 "
         "WHERE ZD_ID='002'",
         "CK_NAME", "分店"},
        {&shiftClassRegister, kModeAdd, "",
         [](TFrm_Record_Card &c) {
             typeText(edit(c, "CLASSID"), "n");
             typeText(edit(c, "CLASSNAME"), "夜'班");
         },
         "N:夜'班", "SELECT CLASSID, CLASSNAME FROM D711 WHERE CLASSID='N'", "CLASSNAME", "夜'班"},
        {&shiftClassRegister, kModeEdit, "2",
         [](TFrm_Record_Card &c) {
             EXPECT_TRUE(edit(c, "CLASSID")->isReadOnly() || !edit(c, "CLASSID")->isEnabled());
             typeText(edit(c, "CLASSNAME"), "中班");
         },
         "2:中班", "SELECT CLASSID, CLASSNAME FROM D711 WHERE CLASSID='2'", "CLASSNAME", "中班"},
        {&pointsRuleRegister, kModeAdd, "",
         [](TFrm_Record_Card &c) {
             EXPECT_EQ(edit(c, "VIPF")->text(), "");
             typeText(edit(c, "VIPF"), "-100");
             typeText(edit(c, "VIPFM"), "-10");
             typeText(edit(c, "NOTE"), "100分代10元 'A'");
         },
         "-100:-10:100分代10元 'A'", "SELECT VIPF, VIPFM, NOTE FROM D705", "NOTE", "100分代10元 'A'"},
    };
    for (const SaveCase &c : cases) {
        const RegisterDescription &reg = c.reg();
        SCOPED_TRACE(std::string(reg.caption) + " " + c.mode.toStdString());
        sink->clear();
        TFrm_Register_List *list = open(reg);
        ASSERT_TRUE(list);
        EXPECT_TRUE(save(*list, c.mode, QString::fromLatin1(c.key), c.typeIn))
            << sink->lastText().toStdString();
        EXPECT_EQ(db->table(QString::fromUtf8(c.rowSql)), QString::fromUtf8(c.stored));
        EXPECT_EQ(list->AdoQry_Main->fieldByName(QLatin1String(c.listField))->asString(), QString::fromUtf8(c.listText));
    }
}

TEST_F(PosRegisters, ATakenCodeIsRefusedWithTheFocusBack)
{
    // The shift classes as the user types a number in use.
    TFrm_Register_List *list = open(shiftClassRegister());
    QString focus;
    onCard = [&](TFrm_Record_Card &card) {
        typeText(card.CodeEdit, "1");
        QTest::keyClick(card.CodeEdit, Qt::Key_Tab);
        settle();
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QTest::keyClick(card.CodeEdit, Qt::Key_Escape);
    };
    list->Act_Add->trigger();
    EXPECT_EQ(sink->lastText(), "班次编号已登记!");
    EXPECT_EQ(focus, "Edit1");
    EXPECT_EQ(db->value("SELECT CLASSNAME FROM D711 WHERE CLASSID='1'"), "早班");

    // The terminal card keeps the check of a new number, though its list
    // adds none: the number the till registered is checked the same way.
    sink->clear();
    TV701_1 card;
    card.InitForm(tovix::testing::moduleRecord(710));
    card.EntryMode = kModeAdd;
    card.Edit1->setText("001");
    EXPECT_FALSE(card.runFormAction([&] { card.CodeExit(); }));
    EXPECT_EQ(sink->lastText(), "终端编号已登记!");
}

TEST_F(PosRegisters, AFailedSaveLeavesTheListRowAndTheCardOpen)
{
    const struct {
        const RegisterDescription &(*reg)();
        const char *key;
        const char *nameColumn;
    } cases[] = {{&terminalRegister, "001", "ZD_NAME"}, {&shiftClassRegister, "1", "CLASSNAME"}};
    for (const auto &c : cases) {
        const RegisterDescription &reg = c.reg();
        SCOPED_TRACE(reg.caption);
        TFrm_Register_List *list = open(reg);
        const QString before = list->AdoQry_Main->fieldByName(QLatin1String(c.nameColumn))->asString();
        calls->failWith = "连接已断开";
        EXPECT_FALSE(save(*list, kModeEdit, QString::fromLatin1(c.key),
                          [&](TFrm_Record_Card &card) { typeText(card.NameEdit, "坏"); }));
        calls->failWith.clear();
        EXPECT_EQ(sink->lastText(), "连接已断开");
        EXPECT_EQ(list->AdoQry_Main->fieldByName(QLatin1String(c.nameColumn))->asString(), before);
        EXPECT_EQ(db->value(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4")
                                .arg(QLatin1String(c.nameColumn), QLatin1String(reg.record.table),
                                     QLatin1String(reg.record.key), QuotedStr(QLatin1String(c.key)))),
                  before);
    }
}

TEST_F(PosRegisters, ARuleGetsAFreshGuidThatEditKeepsAndNeedsItsPoints)
{
    TFrm_Register_List *list = open(pointsRuleRegister());
    for (const char *note : {"礼品", "代金"})
        ASSERT_TRUE(save(*list, kModeAdd, {}, [&](TFrm_Record_Card &c) {
            typeText(edit(c, "VIPF"), "-100");
            typeText(edit(c, "VIPFM"), "0");
            typeText(edit(c, "NOTE"), note);
        })) << sink->lastText().toStdString();
    const QStringList ids = db->table("SELECT ID FROM D705").split(u' ');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    for (const QString &id : ids)
        EXPECT_TRUE(QUuid::fromString(id).isNull() == false) << id.toStdString();

    const QString id = list->AdoQry_Main->fieldByName("ID")->asString();
    EXPECT_TRUE(save(*list, kModeEdit, id, [&](TFrm_Record_Card &c) { typeText(edit(c, "VIPF"), "-200"); }));
    EXPECT_EQ(db->value("SELECT VIPF FROM D705 WHERE ID=" + QuotedStr(id)), "-200");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D705"), 2);

    // A blank or non-numeric points value: refused before anything is sent.
    for (const char *typed : {"", "abc"}) {
        SCOPED_TRACE(typed);
        sink->clear();
        calls->execs.clear();
        EXPECT_FALSE(save(*list, kModeEdit, id, [&](TFrm_Record_Card &c) { typeText(edit(c, "VIPF"), typed); }));
        EXPECT_EQ(sink->lastText(), "【积分】必须是数字!");
        EXPECT_TRUE(calls->execs.isEmpty());
    }
    EXPECT_EQ(db->value("SELECT VIPF FROM D705 WHERE ID=" + QuotedStr(id)), "-200");
}

TEST_F(PosRegisters, TheTerminalListOffersNoAdding)
{
    tV701 *list = openHosted<tV701>(712);
    ASSERT_TRUE(list);
    for (QAction *a : {list->Act_Add, list->Act_CopyAdd}) {
        EXPECT_FALSE(a->isVisible());
        EXPECT_FALSE(a->isEnabled());
    }
    EXPECT_TRUE(list->Act_Edit->isEnabled());
    bool opened = false;
    onCard = [&](TFrm_Record_Card &card) {
        opened = true;
        card.close();
    };
    list->Act_AddExecute();
    EXPECT_FALSE(opened);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D701"), 3);
}

TEST_F(PosRegisters, EscClosesTheWarehouseLookupBeforeTheCard)
{
    tV701 *list = openHosted<tV701>(710);
    ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "ZD_ID", "001"));
    bool lookupShown = false, lookupAfterEsc = true, cardAfterEsc = false, cardAfterSecondEsc = true;
    onCard = [&](TFrm_Record_Card &c) {
        auto &card = static_cast<TV701_1 &>(c);
        card.CK_ID->setFocus();
        card.CK_ID->EditButtonClick();
        settle();
        lookupShown = card.CkLookup && card.CkLookup->isVisible();
        QTest::keyClick(card.CK_ID, Qt::Key_Escape);
        settle();
        lookupAfterEsc = card.CkLookup && card.CkLookup->isVisible();
        cardAfterEsc = card.isVisible();
        QTest::keyClick(card.CK_ID, Qt::Key_Escape);
        settle();
        cardAfterSecondEsc = card.isVisible() && card.ModalResult() != mrCancel;
        if (card.isVisible())
            card.close();
    };
    list->Act_Edit->trigger();
    EXPECT_TRUE(lookupShown);
    EXPECT_FALSE(lookupAfterEsc);
    EXPECT_TRUE(cardAfterEsc);
    EXPECT_FALSE(cardAfterSecondEsc);
}

TEST_F(PosRegisters, ATerminalWithOpenBillsIsNotDeleted)
{
    // "002" has an open bill and a closed one, "003" only a closed one.
    db->run("INSERT INTO D712 (NOID, CK_ID, ZD_ID, T) VALUES ('002-0001','10','002',0), ('002-0002','10','002',1),"
            " ('003-0001','20','003',1)");
    const struct {
        const char *name;
        QStringList keys; // the rows selected
        const char *message;
        const char *left; // the terminals after
    } cases[] = {
        {"an open bill", {"002"}, kTerminalHasOpenBills, "001 002 003"},
        {"one of several", {"001", "002", "003"}, kTerminalHasOpenBills, "001 002 003"},
        {"all closed", {"003"}, "", "001 002"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        tV701 *list = openHosted<tV701>(710);
        ASSERT_TRUE(list);
        auto *ds = list->AdoQry_Main;
        ASSERT_TRUE(tovix::testing::locateRow(*ds, "ZD_ID", c.keys.first()));
        if (c.keys.size() > 1) {
            list->DBGridEh->selectAll();
            ASSERT_EQ(list->DBGridEh->selectedRecNos().size(), size_t(c.keys.size()));
        }
        sink->answer("y");
        list->Act_Delete->trigger();
        if (*c.message) {
            EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(db->table("SELECT ZD_ID FROM D701 ORDER BY ZD_ID"), c.left);
    }
}

} // namespace
