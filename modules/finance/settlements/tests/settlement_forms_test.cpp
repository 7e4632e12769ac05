// Receipts and payments through their forms, as a user keeps them, each case
// over both sides: opened through ProcDLL6, documents taken with the picker,
// saved, edited, copied, refused and deleted, checked by the rows and by
// SUMMONEY of the documents paid.
#include "modules/finance/settlements/settlement_forms.h"
#include "modules/finance/tests/finance_form_test.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::finance;
using tovix::testing::typeCell;
using tovix::testing::typeText;

namespace {

// code is the module number the host opens and the list's Tag. documents is the paid table, prefix
// starts its document numbers, and partner is the code typed into KH_ID.
struct Side {
    int code;
    const SettlementSide *side;
    const char *documents, *prefix, *partner;
    const char *partnerBlank; // the refusal of a blank partner
};

class SettlementForms : public tovix::finance::testing::SettlementFormTest<SettlementEditor>,
                        public ::testing::WithParamInterface<Side> {
protected:
    void SetUp() override
    {
        SettlementFormTest::SetUp();
        // With the quantity format at 0.00, line amounts are rounded to two places when saved.
        U_glo().G_QtyFormat = "0.00";
        driveModals();
        // The picker: Insert takes the rows named in take, then it closes.
        onOther = [this](TFrm_Base &f) {
            auto *picker = qobject_cast<SettlementPicker *>(&f);
            if (!picker)
                return false;
            // Label7 is read as the count of rows offered; the first test expects "3" for the
            // partner's three open documents.
            offered = picker->Label7->text();
            for (const QString &noid : take) {
                // Insert takes the current row and keeps the picker open, so the loop takes every
                // named row in one showing.
                EXPECT_TRUE(tovix::testing::locateRow(*picker->AdoQry_Main, "NOID", noid)) << noid.toStdString();
                QTest::keyClick(picker->DBGridEh->view(), Qt::Key_Insert);
            }
            picker->setModalResult(mrCancel);
            return true;
        };
    }

    const SettlementSide &side() const { return *GetParam().side; }
    // For receipts doc(1) is "XS0001"; the fixture data is expected to hold documents 1 to 3 under
    // each prefix.
    QString doc(int n) const { return QLatin1String(GetParam().prefix) + QStringLiteral("000") + QString::number(n); }
    QString partner() const { return QLatin1String(GetParam().partner); }
    const QString &head() const { return side().document.headTable; }
    const QString &lineTable() const { return side().document.lineTable; }

    SettlementList *open()
    {
        auto *list = openHosted<SettlementList>(GetParam().code);
        EXPECT_TRUE(list);
        return list;
    }
    // SUMMONEY of the first three documents.
    QString settled()
    {
        // db->table joins rows with spaces and columns with colons, so this reads like "60 150.5
        // 0", ordered by NOID.
        return db->table(QString("SELECT SUMMONEY FROM %1 WHERE NOID IN ('%2','%3','%4') ORDER BY NOID")
                             .arg(QLatin1String(GetParam().documents), doc(1), doc(2), doc(3)));
    }
    QString lines() { return db->table(QString("SELECT %1, KH_GYS_ID, MONEY FROM %2 ORDER BY %1").arg(side().documentColumn, lineTable())); }
    QString heads() { return db->table(QString("SELECT NOID, JY_KM, MONEY FROM %1 ORDER BY NOID").arg(head())); }

    // A new receipt of the partner: the picker opened from the line button
    // takes the documents 1 and 2, the first line's amount is retyped, F2.
    QString addThroughThePicker(SettlementList &list, const QString &firstAmount)
    {
        QString number;
        take = {doc(1), doc(2)};
        // onEditor runs while the editor triggered by Act_Add is showing; capturing by reference
        // lets number come back out of the editor.
        onEditor = [&](SettlementEditor &e) {
            number = e.Edit1->text();
            typeText(e.KH_ID, partner());
            // Tab leaves the partner edit so that its code is taken before the line button asks
            // for a partner.
            QTest::keyClick(e.KH_ID, Qt::Key_Tab);
            // F3 in the document column presses its button.
            e.DBGridEh->setFocus();
            e.DBGridEh->setSelectedIndex(0);
            QTest::keyClick(e.DBGridEh->view(), Qt::Key_F3);
            EXPECT_FALSE(e.KH_ID->isEnabled()); // fixed once the lines change
            e.AdoQry_Main->first();
            EXPECT_TRUE(typeCell(e.DBGridEh, "MONEY", firstAmount));
            // F2 saves and closes the editor.
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list.Act_Add->trigger();
        // Cleared so that a later picker in the same test takes nothing unless it is told to.
        take.clear();
        return number;
    }

    QStringList take;
    QString offered;
};

TEST_P(SettlementForms, ANewReceiptTakesTwoDocumentsFromThePicker)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Tag, GetParam().code);
    // The retyped 60.004 is stored on the line as 60, while the head's MONEY below is 210.504, the
    // unrounded 60.004 plus document 2's outstanding 150.5.
    const QString number = addThroughThePicker(*list, "60.004");
    ASSERT_FALSE(number.isEmpty());
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    EXPECT_EQ(offered, "3");
    EXPECT_FALSE(list->Editor->Act_TM->isVisible()); // no items to scan
    // The head with the sum of all its digits, the lines with the quantity format's.
    EXPECT_EQ(db->table(QString("SELECT T, KH_GYS_ID, JY_KM, KM_ID, JY_ID, MONEY, PH, USER_ID, EDATE FROM %1").arg(head())),
              QString("1:%1:0:1001:1:210.504::TEST:null").arg(partner()));
    EXPECT_EQ(lines(), QString("%1:%3:60 %2:%3:150.5").arg(doc(1), doc(2), partner()));
    ASSERT_FALSE(calls->execs.isEmpty());
    // The sent batch carries the rounded amount, padded, as the quantity format renders it.
    EXPECT_TRUE(calls->execs.back().sql.contains(QStringLiteral("             60.00"))) << calls->execs.back().sql.toStdString();
    EXPECT_EQ(settled(), "60 150.5 0");
    // The list row is the saved head.
    EXPECT_EQ(list->AdoQry_Main->fieldByName("NOID")->asString(), number);
    EXPECT_EQ(list->AdoQry_Main->fieldByName("JY_KM_NAME")->asString(), side().typeNames.at(0));
    // A document paid in full is no longer offered.
    EXPECT_EQ(db->table("SELECT noid FROM (" + pickerSql(side(), partner()) + ") x ORDER BY noid"),
              QString("%1 %2").arg(doc(1), doc(3)));

    // A copy is a new receipt under a new number, its lines read again.
    QString copied;
    onEditor = [&](SettlementEditor &e) {
        copied = e.Edit1->text();
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    };
    // The copy's lines are the original's as stored, 60 and 150.5, so saving it doubles SUMMONEY
    // to 120 and 301.
    list->Act_CopyAdd->trigger();
    EXPECT_NE(copied, number);
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1 WHERE NOID='%2'").arg(lineTable(), copied)), 2);
    EXPECT_EQ(settled(), "120 301 0"); // the copy reads the lines as stored

    // Changed to a monthly settlement: its lines go and give back what they took.
    ASSERT_TRUE(tovix::testing::locateRow(*list->AdoQry_Main, "NOID", number));
    onEditor = [&](SettlementEditor &e) {
        EXPECT_FALSE(e.MONEY->isEnabled());
        e.CB1->setFocus();
        // The type starts at index 0, and two Down presses reach 2, the monthly type; MONEY is
        // typable only for that type.
        QTest::keyClick(e.CB1, Qt::Key_Down);
        QTest::keyClick(e.CB1, Qt::Key_Down);
        EXPECT_EQ(e.CB1->currentIndex(), 2);
        EXPECT_TRUE(e.MONEY->isEnabled());
        e.MONEY->clear();
        typeText(e.MONEY, "500");
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    };
    list->Act_Edit->trigger();
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    EXPECT_EQ(db->table(QString("SELECT JY_KM, MONEY FROM %1 WHERE NOID='%2'").arg(head(), number)), "2:500");
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1 WHERE NOID='%2'").arg(lineTable(), number)), 0);
    // The edited receipt's lines are gone and their amounts given back, so only the copy's 60 and
    // 150.5 remain.
    EXPECT_EQ(settled(), "60 150.5 0");
    EXPECT_EQ(list->AdoQry_Main->fieldByName("JY_KM_NAME")->asString(), side().typeNames.at(2));

    // Both deleted together give back the rest.
    list->DBGridEh->selectAll();
    // The answer "y" confirms the delete that covers both selected rows; each row's template gives
    // back its lines' amounts.
    sink->answer("y");
    list->Act_Delete->trigger();
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(head())), 0);
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(lineTable())), 0);
    EXPECT_EQ(settled(), "0 0 0");
}

TEST_P(SettlementForms, TheLineChecksRefuseBeforeAnythingIsSent)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    struct Case {
        const char *what;
        std::vector<std::pair<int, const char *>> lines; // document, amount
        QString refusal;                                 // "": saved
    };
    const Case cases[] = {
        {"zero", {{1, "0"}}, "金额必须大于0"},
        {"below zero", {{2, "10"}, {1, "-1"}}, "金额必须大于0"},
        {"a document twice", {{1, "10"}, {1, "5"}}, "重复"},
        {"above what is outstanding", {{3, "999"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sink->clear();
        const QString before = heads();
        onEditor = [&](SettlementEditor &e) {
            typeText(e.KH_ID, partner());
            QTest::keyClick(e.KH_ID, Qt::Key_Tab);
            for (const auto &[n, amount] : c.lines) {
                e.AdoQry_Main->append();
                e.AdoQry_Main->fieldByName(side().documentColumn)->setValue(doc(n));
                e.AdoQry_Main->post();
                EXPECT_TRUE(typeCell(e.DBGridEh, "MONEY", QString::fromLatin1(amount)));
            }
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        };
        list->Act_Add->trigger();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
            EXPECT_EQ(db->value(QString("SELECT SUMMONEY FROM %1 WHERE NOID='%2'").arg(QLatin1String(GetParam().documents), doc(3))), "999");
        } else {
            ASSERT_FALSE(sink->messages().empty());
            EXPECT_TRUE(sink->lastText().contains(c.refusal)) << sink->lastText().toStdString();
            EXPECT_EQ(heads(), before);
        }
    }
    // Of the four cases only the last saves, so exactly one line exists at the end.
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(lineTable())), 1);
}

TEST_P(SettlementForms, TheLineButtonAsksForAPartnerAndRefusesAMonthlySettlement)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    onEditor = [&](SettlementEditor &e) {
        e.DBGridEh->setFocus();
        // With no partner the line button refuses before any picker opens, and End on the type
        // combo then selects the monthly type, which is refused next.
        e.WL_IDBTNClick();
        EXPECT_EQ(sink->lastText(), side().partnerMissing);
        typeText(e.KH_ID, partner());
        e.CB1->setFocus();
        QTest::keyClick(e.CB1, Qt::Key_End);
        e.WL_IDBTNClick();
        EXPECT_EQ(sink->lastText(), side().monthlyRefusal);
        e.setModalResult(mrCancel);
    };
    list->Act_Add->trigger();
    // offered stays empty because neither refusal let the picker open.
    EXPECT_EQ(offered, "");
}

TEST_P(SettlementForms, ATakenNumberIsReplacedSilently)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    const QString taken = addThroughThePicker(*list, "60");
    ASSERT_FALSE(taken.isEmpty());
    sink->clear();
    QString replaced;
    onEditor = [&](SettlementEditor &e) {
        typeText(e.KH_ID, partner());
        e.Edit1->setFocus();
        e.Edit1->selectAll();
        // Retyping a number already in use and leaving the field swaps it for a fresh one without
        // a message; the new number is not built from the partner.
        typeText(e.Edit1, taken);
        QTest::keyClick(e.Edit1, Qt::Key_Tab);
        replaced = e.Edit1->text();
        e.setModalResult(mrCancel);
    };
    list->Act_Add->trigger();
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    EXPECT_FALSE(replaced.isEmpty());
    EXPECT_NE(replaced, taken);
    EXPECT_FALSE(replaced.startsWith(partner())) << replaced.toStdString();
}

TEST_P(SettlementForms, AMonthlySettlementIsTheTypedAmountAlone)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    // An empty amount and "12x" are both refused as not numeric and leave no head; only 300.5 is
    // stored, with no lines and no SUMMONEY change.
    for (const char *amount : {"", "12x", "300.5"}) {
        SCOPED_TRACE(amount);
        sink->clear();
        onEditor = [&](SettlementEditor &e) {
            typeText(e.KH_ID, partner());
            e.CB1->setFocus();
            QTest::keyClick(e.CB1, Qt::Key_End);
            typeText(e.MONEY, QString::fromLatin1(amount));
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            // A refused save leaves the editor open, so it is closed by hand; a successful F2 has
            // already closed it.
            if (e.isVisible())
                e.setModalResult(mrCancel);
        };
        list->Act_Add->trigger();
        if (QLatin1String(amount) == QLatin1String("300.5")) {
            EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
            EXPECT_EQ(db->table(QString("SELECT JY_KM, MONEY FROM %1").arg(head())), "2:300.5");
        } else {
            EXPECT_TRUE(sink->lastText().contains(QStringLiteral("必须是数字"))) << sink->lastText().toStdString();
            EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(head())), 0);
        }
    }
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(lineTable())), 0);
    EXPECT_EQ(settled(), "0 0 0");
}

// A monthly settlement whose partner is cleared: F2 refuses it, the line the
// save puts in leaves the blank partner open to choose, and no further F2
// stores it until a partner is named.
TEST_P(SettlementForms, AMonthlySettlementIsNeverSavedWithoutItsPartner)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    QStringList refusals;
    bool stillOpen = true;
    int stored = -1;
    onEditor = [&](SettlementEditor &e) {
        typeText(e.KH_ID, partner());
        e.CB1->setFocus();
        QTest::keyClick(e.CB1, Qt::Key_End);
        typeText(e.MONEY, "300.5");
        typeText(e.KH_ID, "");
        // F2 is pressed twice with the partner blank; each press must refuse, keep the editor open
        // and keep the partner editable.
        for (int i = 0; i < 2; ++i) {
            sink->clear();
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            refusals << sink->lastText();
            stillOpen = stillOpen && e.isVisible() && e.KH_ID->isEnabled();
        }
        // The count is taken before the partner is named again, so a head stored by either refused
        // F2 would show here.
        stored = db->count(QString("SELECT COUNT(*) FROM %1").arg(head()));
        typeText(e.KH_ID, partner());
        QTest::keyClick(e.Edit1, Qt::Key_F2);
    };
    list->Act_Add->trigger();
    ASSERT_FALSE(refusals.isEmpty());
    EXPECT_EQ(refusals.front(), QString::fromUtf8(GetParam().partnerBlank));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(db->table(QString("SELECT KH_GYS_ID, JY_KM, MONEY FROM %1").arg(head())), partner() + ":2:300.5");
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(lineTable())), 0);
}

TEST_P(SettlementForms, ThePickerNarrowsByNumberAndStaysOpenWhileRowsAreTaken)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    QStringList counts;
    onOther = [&](TFrm_Base &f) {
        auto *picker = qobject_cast<SettlementPicker *>(&f);
        if (!picker)
            return false;
        counts << picker->Label7->text();
        // Typing "0002" and pressing F5 narrows three rows to one. Insert takes it, leaving 0. A
        // second Insert, with nothing left to take, leaves the picker visible, hence "3,1,0,1".
        typeText(picker->co_id, "0002");
        QTest::keyClick(picker->co_id, Qt::Key_F5);
        counts << picker->Label7->text();
        QTest::keyClick(picker->DBGridEh->view(), Qt::Key_Insert);
        counts << picker->Label7->text();
        QTest::keyClick(picker->DBGridEh->view(), Qt::Key_Insert); // nothing left to take
        counts << QString::number(picker->isVisible());
        picker->setModalResult(mrCancel);
        return true;
    };
    QString lines;
    onEditor = [&](SettlementEditor &e) {
        typeText(e.KH_ID, partner());
        e.DBGridEh->setFocus();
        e.DBGridEh->setSelectedIndex(0);
        QTest::keyClick(e.DBGridEh->view(), Qt::Key_F3);
        // Only document 2 becomes a line, and its amount is its outstanding 150.5.
        for (e.AdoQry_Main->first(); !e.AdoQry_Main->eof(); e.AdoQry_Main->next())
            lines += e.AdoQry_Main->fieldByName(side().documentColumn)->asString() + u':' +
                     e.AdoQry_Main->fieldByName("MONEY")->asString() + u' ';
        e.setModalResult(mrCancel);
    };
    list->Act_Add->trigger();
    EXPECT_EQ(counts.join(u','), "3,1,0,1");
    EXPECT_EQ(lines.trimmed(), doc(2) + ":150.5");
}

// The codes a lookup lists, sorted.
QString listed(tovix::widgets::TBase_Link &lookup)
{
    QStringList codes;
    auto &ds = *lookup.AdoQry_Tmp;
    // An inactive lookup dataset lists nothing, and an empty string comes back.
    if (ds.active())
        for (ds.first(); !ds.eof(); ds.next())
            codes << ds.field(0)->asString();
    codes.sort();
    return codes.join(' ');
}

TEST_P(SettlementForms, EscapeClosesTheShowingLookupBeforeTheEditor)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    const QString partners = GetParam().code == 631 ? "K1 K2 K3" : "G1 G2";
    bool reached = false;
    onEditor = [&](SettlementEditor &e) {
        // The account lookup leaves out the set-off account '0'.
        for (const auto &[object, all] : {std::pair<const char *, QString>{"JY_ID", "1 3"}, {"KH_GYS_ID", partners}}) {
            SCOPED_TRACE(object);
            auto *edit = e.findChild<tovix::widgets::TLinkEdit *>(QLatin1String(object));
            ASSERT_TRUE(edit && edit->MyForm);
            typeText(edit, "");
            QTest::keyClick(edit, Qt::Key_F3);
            settle();
            ASSERT_TRUE(edit->MyForm->isVisible());
            EXPECT_EQ(listed(*edit->MyForm), all);
            sink->clear();
            // Escape in the edit closes only the lookup it opened; the editor stays and no message
            // is shown.
            QTest::keyClick(edit, Qt::Key_Escape);
            settle();
            EXPECT_FALSE(edit->MyForm->isVisible());
            EXPECT_TRUE(e.isVisible());
            EXPECT_TRUE(sink->messages().empty());
        }
        reached = true;
        // Escape on the editor asks a question; answering "n" still closes the editor (its modal
        // result is set) and nothing is saved.
        sink->answer("n");
        QTest::keyClick(e.PH, Qt::Key_Escape);
        settle();
        EXPECT_NE(e.ModalResult(), mrNone);
    };
    list->Act_Add->trigger();
    EXPECT_TRUE(reached);
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(head())), 0);
}

TEST_P(SettlementForms, AFailedSaveChangesNothing)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    const QString number = addThroughThePicker(*list, "60");
    ASSERT_EQ(settled(), "60 150.5 0");
    const QString row = list->AdoQry_Main->fieldByName("MONEY")->asString();

    // The connection lost while saving.
    calls->failWith = QStringLiteral("连接已断开");
    onEditor = [&](SettlementEditor &e) {
        e.AdoQry_Main->first();
        EXPECT_TRUE(typeCell(e.DBGridEh, "MONEY", "1"));
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        // After the failed batch the editor stays open as typed, and neither the list row nor
        // SUMMONEY changes.
        EXPECT_TRUE(e.isVisible()); // open as typed
        e.setModalResult(mrCancel);
    };
    list->Act_Edit->trigger();
    EXPECT_TRUE(sink->lastText().contains(QStringLiteral("连接已断开"))) << sink->lastText().toStdString();
    EXPECT_EQ(list->AdoQry_Main->fieldByName("MONEY")->asString(), row);
    EXPECT_EQ(settled(), "60 150.5 0");
    calls->failWith.clear();

    // Another session deleted it meanwhile through the data server.
    tovix::testing::OtherSession other;
    // withQuotedKey fills the template's %S with the quoted number, and the other session runs it,
    // which gives the amounts back and removes head and lines.
    ASSERT_EQ(other.exec(withQuotedKey(settlementDeleteTemplate(side()), number)), "Y");
    sink->clear();
    list->Act_Edit->trigger();
    // Opening the vanished row reports the deleted-document text, and the list keeps showing the
    // row as it was.
    EXPECT_EQ(sink->lastText(), tovix::documents::deletedDocumentText());
    EXPECT_EQ(list->AdoQry_Main->fieldByName("MONEY")->asString(), row);
    EXPECT_EQ(settled(), "0 0 0");
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(lineTable())), 0);
    EXPECT_EQ(db->count(QString("SELECT COUNT(*) FROM %1").arg(head())), 0);
}

// The first line by keys: Ctrl+Insert and Insert each add a line to a new
// receipt, wherever the focus is, and its button opens the picker.
TEST_P(SettlementForms, InsertAndCtrlInsertAddTheFirstLine)
{
    SettlementList *list = open();
    ASSERT_TRUE(list);
    // Ctrl+Insert is tried first, then Insert alone; each is sent to whatever widget has focus
    // after the partner is typed.
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers()}) {
        SCOPED_TRACE(int(mods));
        int added = -1;
        bool focusInLines = false;
        onEditor = [&](SettlementEditor &e) {
            typeText(e.KH_ID, partner());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, mods);
            added = e.AdoQry_Main->active() ? e.AdoQry_Main->recordCount() : -1;
            focusInLines = e.DBGridEh->isAncestorOf(QApplication::focusWidget());
        };
        list->Act_Add->trigger();
        // Exactly one line must exist and the focus must have moved into the line grid.
        EXPECT_EQ(added, 1);
        EXPECT_TRUE(focusInLines);
    }
}

// Each test runs once per side, and the name generator labels the runs Receipts and Payments.
INSTANTIATE_TEST_SUITE_P(BothSides, SettlementForms,
                         ::testing::Values(Side{631, &receipts(), "D8102", "XS", "K1", "【客户】不能为空!"},
                                           Side{641, &payments(), "D8202", "SH", "G1", "【供应商】不能为空!"}),
                         [](const auto &info) { return info.param.code == 631 ? "Receipts" : "Payments"; });

} // namespace
