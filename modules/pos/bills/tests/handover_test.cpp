// The shift hand-overs (731) as a user meets them: opened through ProcDLL7,
// filtered by cashier and terminal (their boxes beside their captions), the
// cash to hand over, the footers and the zero cells of any field.
#include "lookup/dialogs/sys_link.h"
#include "modules/pos/bills/bill_descriptors.h"
#include "modules/pos/bills/handover_forms.h"
#include "modules/pos/tests/pos_form_test.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QTest>

using namespace tovix::basekit;
using namespace tovix::pos;
using tovix::testing::locateRow;
using tovix::testing::typeText;

namespace {

class HandOvers : public tovix::pos::testing::PosFormTest {
protected:
    void SetUp() override
    {
        PosFormTest::SetUp();
        const QString today = tovix::today().toString("yyyy-MM-dd");
        // BNOID names each hand-over; the last one is not complete (T 0).
        db->run(QString("INSERT INTO D703 (ZD_ID, BNOID, ENOID, CLASSID, USER_ID, BDATE, EDATE, BMONEY, SL, NUM, S1, "
                        "S2, S6, S7, T) VALUES"
                        " ('001','H1','H1E','1','U1','%1 08:00','%1 14:00',200,10,5,100,0,120,20,1),"
                        " ('002','H2','H2E','2','U2','%1 14:00','%1 22:00',0,0,0,0,0,50,0,1),"
                        " ('001','H3','H3E','2','U2','%1 14:00','%1 22:00',100,2,1,10,0.5,10,0,1),"
                        " ('003','H4',NULL,'1','U1','%1 08:00',NULL,50,0,0,0,0,0,0,0),"
                        " ('001','H5','H5E','1','U1','%2 08:00','%2 14:00',10,1,1,3,0,3,0,1);")
                    .arg(today, tovix::today().addDays(-2).toString("yyyy-MM-dd")));
    }

    static QString shown(tovix::data::ClientDataSet &ds)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName("BNOID")->asString();
        out.sort();
        return out.join(u' ');
    }
};

TEST_F(HandOvers, TheFilterNarrowsByDayCashierAndTerminal)
{
    const QDate today = tovix::today();
    struct Case {
        QDate from, to;
        QString cashier, terminal, rows, caption;
    } cases[] = {
        {today.addDays(-30), today, "", "", "H1 H2 H3 H5", " ●开单日期:"},
        {today, today, "", "", "H1 H2 H3", "(1天)"},
        {today.addDays(-2), today.addDays(-2), "", "", "H5", ""},
        {today, today, "", "001", "H1 H3", "  ●终 端 号=001"},
        {today, today, "U2", "001", "H3", "  ●收银员=U2  ●终 端 号=001"},
        {today, today, "U1", "", "H1", "  ●收银员=U1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.rows + "|" + c.caption).toStdString());
        const FilterOutcome out = filterCondition(
            handOverFilter(), {.from = c.from, .to = c.to, .texts = {{"KH_ID", c.cashier}, {"zd_id", c.terminal}}});
        ASSERT_TRUE(out.ok());
        EXPECT_TRUE(out.description.contains(c.caption)) << out.description.toStdString();
        QStringList got;
        for (const auto &row : db->rows(handOverQuery(false, "TEST") + " WHERE " + out.condition).rows)
            got << row[1].toString();
        got.sort();
        EXPECT_EQ(got.join(u' '), c.rows);
    }
    EXPECT_EQ(filterCondition(handOverFilter(), {.from = today, .to = today.addDays(-1)}).refusal,
              "开始日期不能大于结束日期!");
}

TEST_F(HandOvers, TheListShowsTheCashToHandOverWithFootersAndEmptyZeros)
{
    bool listed = false;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto *filter = qobject_cast<TV731F *>(&f);
        ASSERT_TRUE(filter);
        activate(filter);
        // One handler lists either edit's drop-down without a search text.
        filter->KH_ID->EditButtonClick();
        filter->zd_id->EditButtonClick();
        listed = filter->UserLink->AdoQry_Tmp->recordCount() >= 2 &&
                 filter->TerminalLink->AdoQry_Tmp->recordCount() == 3;
        QTest::keyClick(filter, Qt::Key_Escape); // closes the drop-down, not the dialog
        EXPECT_TRUE(filter->isVisible());
        typeText(filter->zd_id, "001");
        QTest::keyClick(filter->zd_id, Qt::Key_F2);
    });
    auto *list = openHosted<TV731>(731);
    ASSERT_TRUE(list);
    EXPECT_TRUE(listed);
    EXPECT_EQ(list->windowTitle(), "交班明细表");
    EXPECT_EQ(shown(*list->AdoQry_Main), "H1 H3 H5");
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "BNOID", "H1"));
    EXPECT_DOUBLE_EQ(list->AdoQry_Main->fieldByName("EMONEY")->asFloat(), 300.0);
    auto *grid = list->DBGridEh;
    EXPECT_DOUBLE_EQ(grid->footerSum(grid->findColumn("EMONEY")->Index(), 0), 300.0 + 110.0 + 13.0);
    EXPECT_DOUBLE_EQ(grid->footerSum(grid->findColumn("NUM")->Index(), 0), 7.0);
    EXPECT_FALSE(grid->findColumn("ZD_ID")->Visible);

    // Zeros of any field are drawn empty: the written-off amount and, on
    // another day's row, nothing else.
    const int row = list->AdoQry_Main->recNo() - 1;
    EXPECT_EQ(grid->cellText(row, grid->findColumn("S2")->Index()), "");
    EXPECT_FALSE(grid->cellText(row, grid->findColumn("NUM")->Index()).isEmpty());
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "BNOID", "H3"));
    EXPECT_FALSE(grid->cellText(list->AdoQry_Main->recNo() - 1, grid->findColumn("S2")->Index()).isEmpty());
}

// The cashier and the terminal stand beside their captions, each box as
// wide as the ten characters its code takes.
TEST_F(HandOvers, TheCashierAndTerminalStandBesideTheirCaptions)
{
    bool seen = false;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto *filter = qobject_cast<TV731F *>(&f);
        ASSERT_TRUE(filter);
        activate(filter);
        seen = true;
        for (tovix::widgets::TLinkEdit *edit : {filter->KH_ID, filter->zd_id}) {
            SCOPED_TRACE(edit->objectName().toStdString());
            QLabel *caption = nullptr;
            for (QLabel *l : filter->findChildren<QLabel *>())
                if (l->buddy() && (l->buddy() == edit || l->buddy()->isAncestorOf(edit)))
                    caption = l;
            ASSERT_TRUE(caption);
            // from the end of the caption's text to the box
            const int gap = edit->mapTo(filter, QPoint(0, 0)).x() - caption->mapTo(filter, QPoint(0, 0)).x() -
                            caption->fontMetrics().horizontalAdvance(caption->text());
            EXPECT_LE(gap, 20);
            EXPECT_GE(gap, 0);
            edit->setFocus();
            typeText(edit, "8888888888");
            settle();
            EXPECT_TRUE(tovix::testing::shownWhole(edit)) << edit->width();
        }
        filter->setModalResult(mrCancel);
    });
    openHosted<TV731>(731);
    EXPECT_TRUE(seen);
}

// An integer zero (NUM) is drawn empty too, as any field of the rule.
TEST_F(HandOvers, AnIntegerZeroIsDrawnEmpty)
{
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto *filter = qobject_cast<TV731F *>(&f);
        ASSERT_TRUE(filter);
        typeText(filter->zd_id, "002");
        QTest::keyClick(filter->zd_id, Qt::Key_F2);
    });
    auto *list = openHosted<TV731>(731);
    ASSERT_TRUE(list);
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "BNOID", "H2"));
    auto *grid = list->DBGridEh;
    const int row = list->AdoQry_Main->recNo() - 1;
    for (const char *field : {"NUM", "BMONEY", "SL"})
        EXPECT_EQ(grid->cellText(row, grid->findColumn(field)->Index()), "") << field;
    EXPECT_FALSE(grid->cellText(row, grid->findColumn("EMONEY")->Index()).isEmpty());
}

} // namespace

namespace {

TEST_F(HandOvers, TheShiftTimesShowWhole)
{
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto *filter = qobject_cast<TV731F *>(&f);
        ASSERT_TRUE(filter);
        activate(filter);
        QTest::keyClick(filter->zd_id, Qt::Key_F2);
    });
    auto *list = openHosted<TV731>(731);
    ASSERT_TRUE(list);
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "BNOID", "H1"));
    auto *grid = list->DBGridEh;
    QAbstractItemView *view = grid->view();
    const int row = list->AdoQry_Main->recNo() - 1;
    for (const char *field : {"BDATE", "EDATE"}) {
        SCOPED_TRACE(field);
        const int col = grid->findColumn(field)->Index();
        const QString text = grid->cellText(row, col);
        EXPECT_EQ(text.size(), 19) << text.toStdString(); // yyyy-mm-dd hh:nn:ss
        const int room = view->visualRect(view->model()->index(row, col)).width();
        EXPECT_GE(room, view->fontMetrics().horizontalAdvance(text) + 8) << text.toStdString();
    }
}

} // namespace
