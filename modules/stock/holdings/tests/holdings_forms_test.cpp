// The current-stock reports opened through the library's entry on the real
// schema and driven as a user would: the options that show at once, the rows
// loaded, the refresh before any options, Esc on the options' lookups.
#include "modules/stock/common/item_detail.h"
#include "modules/stock/holdings/holdings_forms.h"
#include "platform/basekit/messages.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/dataset_rows.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include "platform/basekit/u_glo.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/grid/grid_column.h"

// The module's entry point, given as the template argument to each fixture so that openHosted runs
// the forms through it against the fixture's schema.
extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::stock::TCK255;
using tovix::stock::TCK255A;
using tovix::reports::ProcedureDialog;
using tovix::stock::TCK283;
using tovix::testing::rowsOf;

namespace {

class ShelfLife : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        // Two stocked items and one without stock; receipts expiring from
        // 5 days ago to 90 days on; one receipt not approved.
        const QDate t = tovix::today();
        // Quotes the date d days from today as an SQL literal in yyyy-MM-dd, so every expiry below
        // stays relative to the test clock; -5 gives the day five days back.
        auto day = [&](int d) { return "'" + t.addDays(d).toString("yyyy-MM-dd") + "'"; };
        db->run("insert into D1003 (DW_ID, DW_NAME) values ('X1', '袋')");
        for (const char *item : {"S1", "S2", "S3"})
            db->run(QString("insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('%1', 'X1', 1, 1, 'TM%1')")
                        .arg(item));
        // S3's zero stock is what keeps its receipt line, expiring in one day, out of both
        // listings below.
        db->run("insert into D1801 (WL_ID, WL_NAME, KC) values ('S1', '甲', 10)");
        db->run("insert into D1801 (WL_ID, WL_NAME, KC) values ('S2', '乙', 3)");
        db->run("insert into D1801 (WL_ID, WL_NAME, KC) values ('S3', '丙', 0)");
        db->run("insert into D8202 (NOID, C, T, BDATE) values ('R1', 1, 1, " + day(-30) + ")");
        // R0 has T 0 and R1 has T 1; R0's line for S2, expiring in one day, never shows.
        db->run("insert into D8202 (NOID, C, T, BDATE) values ('R0', 1, 0, " + day(-30) + ")");
        auto line = [&](const char *noid, const char *item, int sl, int expires) {
            // The line copies ADW from the item's unit row; each item has exactly one D1801DW row
            // here, so each call inserts one line.
            db->run(QString("insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) select '%1', '%2', ADW, %3, %4 "
                            "from D1801DW where WL_ID = '%2'")
                        .arg(noid, item)
                        .arg(sl)
                        .arg(day(expires)));
        };
        // S1's three batches straddle the windows: -5 is already past, 20 falls within 30 days,
        // and 90 falls outside both 30 and 60.
        line("R1", "S1", 1, -5);
        line("R1", "S1", 2, 20);
        line("R1", "S1", 4, 90);
        line("R1", "S2", 3, 40);
        line("R1", "S3", 5, 1);
        line("R0", "S2", 6, 1);
    }

    // Opens 283 and answers its options with days typed, confirmed by Enter.
    TCK283 *open(int days)
    {
        // The driver runs while the options dialog is modal; selectAll makes the typed digits
        // replace the default 60 instead of being added to it, and Enter confirms without the OK
        // button.
        return openHosted<TCK283>(283, tovix::testing::kAllRights, [&](TFrm_Base &f) {
            auto *d = qobject_cast<ProcedureDialog *>(&f);
            ASSERT_TRUE(d);
            activate(d);
            d->numberSpin()->selectAll();
            QTest::keyClicks(d->numberSpin(), QString::number(days));
            QTest::keyClick(d->numberSpin(), Qt::Key_Return);
        });
    }
};

TEST_F(ShelfLife, TheOptionsShowAtOnceAndEnterLoadsTheBatchesWithinTheDays)
{
    TCK283 *f = open(30);
    ASSERT_TRUE(f);
    // With 30 days, S1's batches at -5 and 20 qualify; S1 at 90 and S2 at 40 lie beyond, S3 has no
    // stock, and S2's line at 1 is on the unapproved R0. The negative D shows that expired batches
    // are kept.
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"WL_ID", "SL", "NOID", "D"}), (QStringList{"S1|1|R1|-5", "S1|2|R1|20"}));
    EXPECT_EQ(f->Lab_Condition->text(), " ●显示差   30  天到期商品");
    // The item's data shows once over its batches.
    EXPECT_EQ(f->DBGridEh->cellText(0, 0), "S1");
    // Row 1 is S1's second batch, so its item cell is blank while column 6 still shows that
    // batch's SL of 2.
    EXPECT_EQ(f->DBGridEh->cellText(1, 0), "");
    EXPECT_EQ(f->DBGridEh->cellText(1, 6), "2");
    // No message may have been raised; on failure the last one's text is printed.
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(ShelfLife, TheDaysStartAt60AndStayWithinOneTo500)
{
    ProcedureDialog d(tovix::stock::shelfLifeReport());
    activate(&d);
    // Built straight from the report's description, without any module, the spin starts at 60.
    EXPECT_EQ(d.numberSpin()->value(), 60);
    for (const char *typed : {"999", "0"}) {
        SCOPED_TRACE(typed);
        d.numberSpin()->selectAll();
        QTest::keyClicks(d.numberSpin(), typed);
        // interpretText commits the typed text without leaving the field, so the value read back
        // is already clamped; 999 and 0 must both end inside 1..500.
        d.numberSpin()->interpretText();
        EXPECT_GE(d.numberSpin()->value(), 1);
        EXPECT_LE(d.numberSpin()->value(), 500);
    }
}

TEST_F(ShelfLife, ARefreshBeforeAnyOptionsShowsTheNoticeAndTheSortReturnsWithRows)
{
    // Cancelling the options still opens the report window, but with no query run.
    TCK283 *f = openHosted<TCK283>(283, tovix::testing::kAllRights,
                                   [](TFrm_Base &d) { d.setModalResult(mrCancel); });
    ASSERT_TRUE(f);
    // Before any options have been confirmed, the filter action is hidden and the sort action
    // disabled.
    EXPECT_FALSE(f->Act_Filter->isVisible());
    EXPECT_FALSE(f->Act_Order->isEnabled());
    // A refresh without options raises only the notice asking for F3 and leaves the main dataset
    // inactive.
    f->Act_Refresh->trigger();
    const std::vector<RecordingSink::Message> notice = {{"您还没选择任何查询参数,请按【F3】呼出查询选项!", MsgNotice}};
    EXPECT_EQ(sink->messages(), notice);
    EXPECT_FALSE(f->AdoQry_Main->active());

    // From here every options dialog is confirmed with OK, unchanged.
    ScopedModalDriver ok([](TFrm_Base &d) { qobject_cast<ProcedureDialog *>(&d)->btn_ok->click(); });
    // Locate reopens the options; 60 days also admits S2's batch at 40 besides S1's at -5 and 20,
    // while S1's batch at 90 stays out.
    f->Act_Locate->trigger();
    // The default 60 days.
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"WL_ID", "D"}), (QStringList{"S1|-5", "S1|20", "S2|40"}));
    // Once rows have been loaded, a refresh enables the sort action.
    f->Act_Refresh->trigger();
    EXPECT_TRUE(f->Act_Order->isEnabled());
}

// Items named "测…" in two warehouses and two categories, one below the other.
class StockViews : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        // T1 has a second barcode, 6909, on a unit with ABASE 10 and T 0; K3 names itself as its
        // parent; T2 holds 0 in W1 and -3 in W2, and T3 holds 0 in W2.
        db->run(R"(
insert into D1003 (DW_ID, DW_NAME) values ('X1', '袋')
insert into D1004 (CLASS_ID, CLASS_NAME, OID) values ('K1', '测类', 'Z')
insert into D1004 (CLASS_ID, CLASS_NAME, OID) values ('K2', '测子', 'K1')
insert into D1004 (CLASS_ID, CLASS_NAME, OID) values ('K3', '自环', 'K3')
insert into D1007 (CK_ID, CK_NAME) values ('W1', '一仓')
insert into D1007 (CK_ID, CK_NAME) values ('W2', '二仓')
insert into D1801 (WL_ID, WL_NAME, CLASS_ID) values ('T1', '测甲', 'K1')
insert into D1801 (WL_ID, WL_NAME, CLASS_ID, CHECK_KC) values ('T2', '测乙', 'K2', 1)
insert into D1801 (WL_ID, WL_NAME, CLASS_ID) values ('T3', '测丙', 'K1')
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('T1', 'X1', 1, 1, '6901')
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('T1', 'X1', 10, 0, '6909')
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('T2', 'X1', 1, 1, '6902')
insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('T3', 'X1', 1, 1, '6903')
insert into D1802 (WL_ID, CK_ID, KC) values ('T1', 'W1', 5)
insert into D1802 (WL_ID, CK_ID, KC) values ('T2', 'W1', 0)
insert into D1802 (WL_ID, CK_ID, KC) values ('T2', 'W2', -3)
insert into D1802 (WL_ID, CK_ID, KC) values ('T3', 'W2', 0)
)");
    }
};

TEST_F(StockViews, DistributionMakesAColumnPerWarehouseWithZerosEmptyAndTheTotal)
{
    // Each case gives the item entry's text, the warehouse granted to user U1, and whether only
    // granted warehouses count; rows hold wl_id, wl_name, then one column per warehouse and the
    // total.
    const struct {
        const char *name;
        const char *item, *warehouses;
        bool userWarehousesOnly;
        QStringList rows;
    } cases[] = {
        {"every warehouse", "", "", false, {"T1|测甲|0|5|5", "T2|测乙|-3|0|-3", "T3|测丙|0|0|0"}},
        {"a barcode finds its item", "6902", "", false, {"T2|测乙|-3|0|-3"}},
        {"another unit's barcode finds nothing", "6909", "", false, {}},
        {"only the user's warehouses", "", "W2", true, {"T2|测乙|-3|-3", "T3|测丙|0|0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The switch and the user are set on every pass and sys_USER_CK is emptied, so no grant
        // carries over from one case into the next.
        U_glo().G_CHKCK = c.userWarehousesOnly;
        U_glo().G_UserId = "U1";
        db->run("delete from sys_USER_CK");
        // An empty warehouse string grants nothing.
        if (*c.warehouses)
            db->run(QString("insert into sys_USER_CK (USER_ID, CK_ID) values ('U1', '%1')").arg(c.warehouses));
        TCK255 *f = openHosted<TCK255>(255, tovix::testing::kAllRights, [&](TFrm_Base &d) {
            auto *o = qobject_cast<ProcedureDialog *>(&d);
            ASSERT_TRUE(o);
            // Every case keeps the name filter 测, which all three items match.
            o->entryEdit("Edit2")->setText("测");
            o->linkEntry("WL_ID")->setText(c.item);
            o->btn_ok->click();
        });
        ASSERT_TRUE(f);
        // Fields 2 and 3 are skipped; from index 4 on come the pivot's warehouse columns and then
        // the total.
        QStringList fields{"wl_id", "wl_name"};
        for (int i = 4; i < f->AdoQry_Main->fieldCount(); ++i)
            fields << f->AdoQry_Main->field(i)->fieldName();
        // Amounts arrive with decimals: "5.0000" becomes "5", and a zero fraction before a bar or
        // at the end is cut, so -3.00 reads -3.
        EXPECT_EQ(rowsOf(*f->AdoQry_Main, fields).replaceInStrings(".0000", "").replaceInStrings(QRegularExpression("\\.0+(?=\\||$)"), ""),
                  c.rows);
        // Barcode 6909 belongs to T1's unit with T 0, so that case yields no rows and skips the
        // grid checks.
        if (c.rows.isEmpty())
            continue;
        // The last grid column is the total, titled 小计, with font colour 0xFF0000; a column with
        // no colour set reads as 0 and fails.
        const int last = f->DBGridEh->columnCount() - 1;
        EXPECT_EQ(f->DBGridEh->column(0)->Title, "商品编号");
        EXPECT_EQ(f->DBGridEh->column(last)->Title, "小计");
        EXPECT_EQ(f->DBGridEh->column(last)->FontColor.value_or(0), 0xFF0000u);
        if (!c.userWarehousesOnly && !*c.item) {
            // The warehouses by name ("二仓" first); T1 holds nothing in 二仓: its
            // cell is empty; T2's negative stock shows.
            EXPECT_EQ(f->DBGridEh->cellText(0, 4), "");
            EXPECT_NE(f->DBGridEh->cellText(1, 4), "");
            EXPECT_NE(f->DBGridEh->cellText(0, 5), "");
        }
        // The filter action stays hidden after a confirmed query too.
        EXPECT_FALSE(f->Act_Filter->isVisible());
        EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    }
}

TEST_F(StockViews, TheStockQueryHidesZeroStockAndItsTreeNarrowsToOneCategory)
{
    // Removing the stored settings file makes the YS and rtree boxes start from their defaults,
    // with YS expected checked.
    QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
    TCK255A *f = openHosted<TCK255A>(256, tovix::testing::kAllRights, [](TFrm_Base &d) {
        auto *o = qobject_cast<ProcedureDialog *>(&d);
        ASSERT_TRUE(o);
        EXPECT_TRUE(o->box("YS")->isChecked());
        o->entryEdit("Edit2")->setText("测");
        // rtree asks for the category tree beside the rows.
        o->box("rtree")->setChecked(true);
        o->btn_ok->click();
    });
    ASSERT_TRUE(f);
    // Stock 0 hidden, negative kept.
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"CK_ID", "WL_ID", "TM", "KC"}).replaceInStrings(".0000", ""),
              (QStringList{"W1|T1|6901|5", "W2|T2|6902|-3"}));
    // Visibility is checked relative to the form itself, which need not be on screen.
    ASSERT_TRUE(f->TV->isVisibleTo(f));
    // The category K1 with K2 beneath; the one that is its own parent is not shown.
    QList<QTreeWidgetItem *> k1 = f->TV->findItems("K1 ", Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(k1.size(), 1);
    // The counts match the items coded to each category in D1801, T1 and T3 for K1 and T2 for K2,
    // rather than the rows shown, since T3's zero stock is hidden.
    EXPECT_EQ(k1.front()->text(0), "K1 测类 (2)");
    ASSERT_EQ(k1.front()->childCount(), 1);
    EXPECT_EQ(k1.front()->child(0)->text(0), "K2 测子 (1)");
    EXPECT_TRUE(f->TV->findItems("K3 ", Qt::MatchStartsWith | Qt::MatchRecursive).isEmpty());

    // The parent shows only its own items.
    const QRect at = f->TV->visualItemRect(k1.front());
    // Clicking the node's centre selects it; T3 is hidden by its stock and T2 belongs to K2, so
    // only T1 remains.
    QTest::mouseClick(f->TV->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"WL_ID"}), QStringList{"T1"});
    // The look action opens the row's detail.
    QStringList shown;
    {
        // The driver records which row was current when the detail window opened, then cancels
        // that window.
        ScopedModalDriver look([&](TFrm_Base &d) {
            ASSERT_TRUE(qobject_cast<TFrm_Base_Detail *>(&d));
            shown << f->AdoQry_Main->fieldByName("WL_ID")->asString() + "@" +
                         f->AdoQry_Main->fieldByName("CK_ID")->asString();
            d.setModalResult(mrCancel);
        });
        f->Act_Look->trigger();
    }
    EXPECT_EQ(shown, QStringList{"T1@W1"});

    // Confirmed without the tree it hides; the boxes are kept for the next dialog.
    ScopedModalDriver again([](TFrm_Base &d) {
        auto *o = qobject_cast<ProcedureDialog *>(&d);
        o->box("rtree")->setChecked(false);
        o->box("YS")->setChecked(false);
        o->btn_ok->click();
    });
    // Locate reopens the options, which the driver answers with both boxes cleared.
    f->Act_Locate->trigger();
    EXPECT_FALSE(f->TV->isVisibleTo(f));
    // The kept options dialog is destroyed before a fresh one is built, and that fresh dialog must
    // show both boxes cleared.
    delete f->FilterForm.data();
    ProcedureDialog next(tovix::stock::stockQueryReport());
    EXPECT_FALSE(next.box("rtree")->isChecked());
    EXPECT_FALSE(next.box("YS")->isChecked());
    // The settings file is removed again, so later tests start from the defaults.
    QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
}

TEST_F(StockViews, TheLookActionOpensTheMovementDetailWithTheKeptWarehouseRange)
{
    QStringList ranges;
    TCK255 *f = openHosted<TCK255>(255, tovix::testing::kAllRights, [](TFrm_Base &d) {
        auto *o = qobject_cast<ProcedureDialog *>(&d);
        o->entryEdit("Edit2")->setText("测");
        // CK_ID1 and CK_ID2 bound the warehouse range, here W1 to W2.
        o->linkEntry("CK_ID1")->setText("W1");
        o->linkEntry("CK_ID2")->setText("W2");
        o->btn_ok->click();
    });
    ASSERT_TRUE(f);
    // The distribution has a detail form and shows the look action.
    ASSERT_TRUE(f->DetailForm);
    EXPECT_TRUE(f->Act_Look->isVisible());
    // Record 2 is T2 in this listing, and the detail must see it as the current row.
    f->AdoQry_Main->setRecNo(2);
    QStringList shown;
    ScopedModalDriver look([&](TFrm_Base &d) {
        auto *detail = qobject_cast<tovix::stock::TCK255_1 *>(&d);
        ASSERT_TRUE(detail);
        // The detail carries the range from the options and opens read-only on the current row.
        ranges << detail->keptWarehouses().from + "-" + detail->keptWarehouses().to;
        shown << detail->EntryMode + ":" + f->AdoQry_Main->fieldByName("wl_id")->asString();
        d.setModalResult(mrCancel);
    });
    f->Act_Look->trigger();
    EXPECT_EQ(ranges, QStringList{"W1-W2"});
    EXPECT_EQ(shown, QStringList{"ReadOnly:T2"});
}

TEST_F(StockViews, TheStockQueryWithOneWarehouseShowsOnlyItsRows)
{
    QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
    TCK255A *f = openHosted<TCK255A>(256, tovix::testing::kAllRights, [](TFrm_Base &d) {
        auto *o = qobject_cast<ProcedureDialog *>(&d);
        o->entryEdit("Edit2")->setText("测");
        o->linkEntry("CK_ID1")->setText("W2");
        // With YS unchecked, zero-stock rows come through, so T3's 0 in W2 shows beside T2's -3;
        // T1 holds nothing in W2.
        o->box("YS")->setChecked(false);
        o->btn_ok->click();
    });
    ASSERT_TRUE(f);
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"CK_ID", "WL_ID"}), (QStringList{"W2|T2", "W2|T3"}));
    // The condition label lists the name filter and the single warehouse.
    EXPECT_EQ(f->Lab_Condition->text(), " ●商品名称: 包含 测 ●仓库=W2");
    // rtree starts unchecked once the settings have been removed, so no tree is shown.
    EXPECT_FALSE(f->TV->isVisibleTo(f));
    QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
}

TEST_F(StockViews, EscClosesTheShowingLookupBeforeTheOptions)
{
    QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
    // 255 opens the distribution and 256 the stock query, as in the tests above.
    for (const int code : {255, 256}) {
        SCOPED_TRACE(code);
        QStringList stayed;
        int result = -1;
        TFrm_Base_Qry *f = openHosted<TFrm_Base_Qry>(code, tovix::testing::kAllRights, [&](TFrm_Base &d) {
            auto *o = qobject_cast<ProcedureDialog *>(&d);
            ASSERT_TRUE(o);
            activate(o);
            // A link entry the dialog lacks comes back null and is skipped; the stock query has no
            // CK_ID2.
            for (tovix::widgets::TLinkEdit *edit : {o->linkEntry("WL_ID"), o->linkEntry("CK_ID1"), o->linkEntry("CK_ID2")}) {
                if (!edit)
                    continue;
                // Emptying the text and then pressing F3 opens the entry's lookup form, MyForm.
                tovix::testing::typeText(edit, "");
                QTest::keyClick(edit, Qt::Key_F3);
                settle();
                const bool shown = edit->MyForm && edit->MyForm->isVisible();
                QTest::keyClick(edit, Qt::Key_Escape);
                settle();
                // An entry counts only if its lookup was showing, Esc hid it, and the dialog
                // itself still has no result.
                if (shown && !edit->MyForm->isVisible() && o->ModalResult() == mrNone)
                    stayed << edit->objectName();
            }
            QTest::keyClick(o->linkEntry("WL_ID"), Qt::Key_Escape); // now the dialog's cancel
            result = o->ModalResult();
            // If Esc did not cancel, the dialog is cancelled by hand so the driver ends, and the
            // expectation below reports the miss.
            if (result == mrNone)
                o->setModalResult(mrCancel);
        });
        ASSERT_TRUE(f);
        EXPECT_EQ(stayed, code == 255 ? QStringList({"WL_ID", "CK_ID1", "CK_ID2"}) : QStringList({"WL_ID", "CK_ID1"}));
        EXPECT_EQ(result, mrCancel);
        // A cancelled options dialog runs no query.
        EXPECT_FALSE(f->AdoQry_Main->active());
    }
    QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
}

TEST_F(StockViews, ADistributionWithoutRowsKeepsItsColumns)
{
    TCK255 *f = openHosted<TCK255>(255, tovix::testing::kAllRights, [](TFrm_Base &d) {
        auto *o = qobject_cast<ProcedureDialog *>(&d);
        // A name that no item matches.
        o->entryEdit("Edit2")->setText("无此商品");
        o->btn_ok->click();
    });
    ASSERT_TRUE(f);
    // The query still opens, with zero rows.
    ASSERT_TRUE(f->AdoQry_Main->active());
    EXPECT_TRUE(f->AdoQry_Main->isEmpty());
    QStringList titles;
    for (int i = 0; i < f->DBGridEh->columnCount(); ++i)
        titles << f->DBGridEh->column(i)->Title;
    // Without rows no warehouse column appears, but the four fixed columns and the total remain.
    EXPECT_EQ(titles, QStringList({"商品编号", "商品名称", "规格", "主单位", "小计"}));
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

} // namespace
