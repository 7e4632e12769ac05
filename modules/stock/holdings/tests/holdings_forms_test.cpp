// The current-stock reports opened through the library's entry on the real
// schema and driven as a user would: the options that show at once, the rows
// loaded, the refresh before any options.
#include "modules/stock/holdings/holdings_forms.h"
#include "platform/basekit/messages.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/form_test.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

extern "C" void ProcDLL2(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);

using namespace tovix::basekit;
using tovix::stock::TCK283;
using tovix::stock::TCK283F;

namespace {

// The rows of the data set, the named fields of each joined with "|".
QStringList rowsOf(tovix::data::ClientDataSet &ds, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << ds.displayTextAt(r, ds.fieldByName(f)->index());
        out << cells.join('|');
    }
    return out;
}

class ShelfLife : public tovix::testing::ModuleFormTest<&ProcDLL2> {
protected:
    void SetUp() override
    {
        ModuleFormTest::SetUp();
        // Two stocked items and one without stock; receipts expiring from
        // 5 days ago to 90 days on; one receipt not approved.
        const QDate t = tovix::today();
        auto day = [&](int d) { return "'" + t.addDays(d).toString("yyyy-MM-dd") + "'"; };
        db->run("insert into D1003 (DW_ID, DW_NAME) values ('X1', '袋')");
        for (const char *item : {"S1", "S2", "S3"})
            db->run(QString("insert into D1801DW (WL_ID, DW_ID, ABASE, T, TM) values ('%1', 'X1', 1, 1, 'TM%1')")
                        .arg(item));
        db->run("insert into D1801 (WL_ID, WL_NAME, KC) values ('S1', '甲', 10)");
        db->run("insert into D1801 (WL_ID, WL_NAME, KC) values ('S2', '乙', 3)");
        db->run("insert into D1801 (WL_ID, WL_NAME, KC) values ('S3', '丙', 0)");
        db->run("insert into D8202 (NOID, C, T, BDATE) values ('R1', 1, 1, " + day(-30) + ")");
        db->run("insert into D8202 (NOID, C, T, BDATE) values ('R0', 1, 0, " + day(-30) + ")");
        auto line = [&](const char *noid, const char *item, int sl, int expires) {
            db->run(QString("insert into D8202A (NOID, WL_ID, ADW, SL, JDATE) select '%1', '%2', ADW, %3, %4 "
                            "from D1801DW where WL_ID = '%2'")
                        .arg(noid, item)
                        .arg(sl)
                        .arg(day(expires)));
        };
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
        return openHosted<TCK283>(283, tovix::testing::kAllRights, [&](TFrm_Base &f) {
            auto *d = qobject_cast<TCK283F *>(&f);
            ASSERT_TRUE(d);
            activate(d);
            d->eDAY->selectAll();
            QTest::keyClicks(d->eDAY, QString::number(days));
            QTest::keyClick(d->eDAY, Qt::Key_Return);
        });
    }
};

TEST_F(ShelfLife, TheOptionsShowAtOnceAndEnterLoadsTheBatchesWithinTheDays)
{
    TCK283 *f = open(30);
    ASSERT_TRUE(f);
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"WL_ID", "SL", "NOID", "D"}), (QStringList{"S1|1|R1|-5", "S1|2|R1|20"}));
    EXPECT_EQ(f->Lab_Condition->text(), " ●显示差   30  天到期商品");
    // The item's data shows once over its batches.
    EXPECT_EQ(f->DBGridEh->cellText(0, 0), "S1");
    EXPECT_EQ(f->DBGridEh->cellText(1, 0), "");
    EXPECT_EQ(f->DBGridEh->cellText(1, 6), "2");
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(ShelfLife, TheDaysStartAt60AndStayWithinOneTo500)
{
    TCK283F d;
    activate(&d);
    EXPECT_EQ(d.eDAY->value(), 60);
    for (const char *typed : {"999", "0"}) {
        SCOPED_TRACE(typed);
        d.eDAY->selectAll();
        QTest::keyClicks(d.eDAY, typed);
        d.eDAY->interpretText();
        EXPECT_GE(d.eDAY->value(), 1);
        EXPECT_LE(d.eDAY->value(), 500);
    }
}

TEST_F(ShelfLife, ARefreshBeforeAnyOptionsShowsTheNoticeAndTheSortReturnsWithRows)
{
    TCK283 *f = openHosted<TCK283>(283, tovix::testing::kAllRights,
                                   [](TFrm_Base &d) { d.setModalResult(mrCancel); });
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->Act_Filter->isVisible());
    EXPECT_FALSE(f->Act_Order->isEnabled());
    f->Act_Refresh->trigger();
    const std::vector<RecordingSink::Message> notice = {{"您还没选择任何查询参数,请按【F3】呼出查询选项!", MsgNotice}};
    EXPECT_EQ(sink->messages(), notice);
    EXPECT_FALSE(f->AdoQry_Main->active());

    ScopedModalDriver ok([](TFrm_Base &d) { qobject_cast<TCK283F *>(&d)->btn_ok->click(); });
    f->Act_Locate->trigger();
    // The default 60 days.
    EXPECT_EQ(rowsOf(*f->AdoQry_Main, {"WL_ID", "D"}), (QStringList{"S1|-5", "S1|20", "S2|40"}));
    f->Act_Refresh->trigger();
    EXPECT_TRUE(f->Act_Order->isEnabled());
}

} // namespace
