// The bill lists on the local store, offline: the last ten bills and the sold
// lines by period and search, with their cell rules.
#include "platform/core/clock.h"
#include "cashier/store/tests/store_fixture.h"
#include "cashier/sync/bill_list_forms.h"

#include "platform/basekit/forms/base_form.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tovix::cashier;
using tovix::basekit::U_glo;

namespace {

class BillListsTest : public tovix::testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        U_glo().ftj = true;
        U_glo().G_UserId = QStringLiteral("01");
    }
    // The same PosExec arguments as SyncCalls::localRun, so rows are written the way the till
    // writes them.
    void localRun(const QString &sql) { holder->PosExec({}, {}, {}, sql, false, false, false, true); }

    static QStringList column(const tovix::data::ClientDataSet &ds, const QString &field)
    {
        QStringList out;
        // The const_cast is needed because walking the dataset moves its cursor; it is left past
        // the last row.
        auto &d = const_cast<tovix::data::ClientDataSet &>(ds);
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName(field)->asString();
        return out;
    }
};

// Terminal 201 has five bills and terminal 301 has one, which no case expects to see. Bill 1 has a
// line without ADW, and bill 2 has member V88 and a return line with SL -1.
TEST_F(BillListsTest, SalesListByPeriodAndSearch)
{
    // today is 2 January: yesterday is New Year's day, last month December
    localRun("INSERT INTO D1003 VALUES ('01','个',NULL);"
             "INSERT INTO D704C VALUES (0,'无'),(1,'特价');"
             "INSERT INTO D1801 VALUES ('6901','可乐',NULL,NULL,NULL),('ZZZZZ','无码商品',NULL,NULL,NULL),"
             "('50%OFF','半价',NULL,NULL,NULL);"
             "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, SJ, TM) VALUES (11,'6901','01',3,'6901'),"
             "(12,'50%OFF','01',2,'5000');"
             "INSERT INTO D712 (NOID, ZD_ID, VIPID, BDATE, USER_ID) VALUES "
             "('20110000001','201',NULL,'2027-01-02 10:00:00','01'),"
             "('20110000002','201','V88','2027-01-02 11:00:00','02'),"
             "('20110000003','201',NULL,'2027-01-01 09:00:00','01'),"
             "('20110000004','201',NULL,'2026-12-15 12:00:00','01'),"
             "('20110000005','201',NULL,'2026-11-30 23:00:00','01'),"
             "('30110000001','301',NULL,'2027-01-02 10:00:00','01');"
             "INSERT INTO D712A (NOID, WL_ID, ADW, SL, DJ, MONEY, ZK, I) VALUES "
             "('20110000001','6901',11,2,3,6,1,1),('20110000001','ZZZZZ',NULL,1,5,5,0.9,0),"
             "('20110000002','50%OFF',12,-1,2,-2,1,0),('20110000003','6901',11,1,3,3,1,0),"
             "('20110000004','6901',11,1,3,3,1,0),('20110000005','6901',11,1,3,3,1,0),"
             "('30110000001','6901',11,1,3,3,1,0);");

    // The clock is pinned, so every period button works from a fixed now.
    tovix::ScopedClock pinned(std::make_shared<tovix::FixedClock>(QDateTime(QDate(2027, 1, 2), QTime(12, 0))));
    TS007 form;
    form.ShowSalesList("201");
    struct Case {
        QPushButton *button;
        QString search;
        QStringList bills;
    };
    // Each case is a button, a search text and the expected NOID column in order, with one entry
    // per line, so bill 1 appears twice. '50%' finds the item named with a percent sign while '5%'
    // finds nothing, so the percent must match literally. The search with spaces still finds bill
    // 1, and the quote in O'Neil must give an empty list.
    const std::vector<Case> cases = {
        {form.btn1, {}, {"20110000001", "20110000001", "20110000002"}},
        {form.btn2, {}, {"20110000003"}},
        {form.btn3, {}, {"20110000003", "20110000001", "20110000001", "20110000002"}},
        {form.btn4, {}, {"20110000004"}},
        {form.btn5, {}, {"20110000001", "20110000001"}},
        {form.btn1, "V88", {"20110000002"}},
        {form.btn1, "50%", {"20110000002"}},
        {form.btn1, " 0000001 ", {"20110000001", "20110000001"}},
        {form.btn1, "5%", {}},
        {form.btn4, "O'Neil", {}},
    };
    EXPECT_EQ(column(*form.AdoQry_List, "NOID"), cases[0].bills); // today on opening
    for (const Case &c : cases) {
        SCOPED_TRACE((c.button->text() + " " + c.search).toStdString());
        // The search text is set before the click, because the period buttons read the field.
        form.Edit1->setText(c.search);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(column(*form.AdoQry_List, "NOID"), c.bills);
    }

    // colours and the ZK of 1 drawn empty, on today's lines
    form.Edit1->clear();
    QTest::mouseClick(form.btn1, Qt::LeftButton);
    auto *grid = form.DBGridEh;
    int zk = -1;
    // The ZK column is found by its field name rather than by its position.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c)->FieldName == "ZK")
            zk = c;
    ASSERT_GE(zk, 0);
    // The rows come in order: bill 1's coded line, its line without a code, then bill 2's return.
    EXPECT_EQ(grid->cellParams(0, zk, false, false).text, QString()); // 6901, ZK 1
    EXPECT_EQ(grid->cellParams(1, zk, false, false).background, QColor(0xFF, 0xD2, 0xD2)); // ZZZZZ
    EXPECT_NE(grid->cellParams(1, zk, false, false).text, QString());
    EXPECT_EQ(grid->cellParams(2, zk, false, false).background, QColor(0x80, 0xFF, 0xFF)); // a return
    EXPECT_EQ(grid->footerSum(grid->column(6)->Index()), 2.0); // SL: 2 + 1 - 1
}

TEST_F(BillListsTest, LastTenBillsAscendingAndPickedByMoving)
{
    QString sql;
    // The padding gives the numbers 20110000001 to 20110000012; S1 is ten times the index and S2
    // is always 0.
    for (int i = 1; i <= 12; ++i)
        sql += QString("INSERT INTO D712 (NOID, ZD_ID, BDATE, S1, S2) VALUES ('2011000%1','201','2027-01-02',%2,0);")
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .arg(i * 10);
    localRun(sql);
    TS006 form;
    form.ShowLastBills("201", "201");
    // The prefix argument is shown in the search field.
    EXPECT_EQ(form.EDT_SEACH_NOID->text(), "201");
    const QStringList bills = column(*form.AdoQry_Tmp, "NOID");
    ASSERT_EQ(bills.size(), 10);
    // Only the last ten bills are listed, in ascending order, so the list runs from bill 3 to bill
    // 12.
    EXPECT_EQ(bills.first(), "20110000003");
    EXPECT_EQ(bills.last(), "20110000012");

    // The fourth row counts 3, 4, 5, 6, and moving to it copies its number into the search field.
    form.AdoQry_Tmp->setRecNo(4);
    EXPECT_EQ(form.EDT_SEACH_NOID->text(), "20110000006");
    // S2 of 0 is drawn empty, S1 not; the number itself is never emptied
    EXPECT_EQ(form.DBGridEh->cellParams(0, 3, false, false).text, QString());
    EXPECT_FALSE(form.DBGridEh->cellParams(0, 2, false, false).text.isEmpty());
    EXPECT_FALSE(form.DBGridEh->cellParams(0, 0, false, false).text.isEmpty());
    // The bill number's column holds the longest number the search field
    // takes, drawn two pixels in from either side.
    const QFontMetrics fm(form.DBGridEh->view()->font());
    // Fifteen eights, plus two pixels on each side, give the +4.
    EXPECT_GE(form.DBGridEh->view()->columnWidth(0), fm.horizontalAdvance(QString(15, u'8')) + 4);
}

// The look-up by keys alone: Enter, F2 and the OK button take the current
// row (the search field keeps the bill prefix until the cashier moves); Up
// and Down in the search field move in the list; a number typed into the
// field is taken as typed.
TEST_F(BillListsTest, LastBillsTakenByKeys)
{
    QString sql;
    for (int i = 1; i <= 12; ++i)
        sql += QString("INSERT INTO D712 (NOID, ZD_ID, BDATE, S1) VALUES ('2011000%1','201','2027-01-02',%2);")
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .arg(i * 10);
    localRun(sql);
    struct Case {
        const char *name;
        // Each case is the keys pressed, then the expected modal result and the text left in the
        // search field.
        QList<QVariant> keys; // key codes and typed texts
        int result;
        QString number;
    };
    // Two Downs and an Up leave the second row, bill 4. A typed number is appended to the prefix
    // 201, and Esc keeps the prefix alone.
    const Case cases[] = {
        {"Enter", {int(Qt::Key_Return)}, tovix::basekit::mrOk, "20110000003"},
        {"F2", {int(Qt::Key_F2)}, tovix::basekit::mrOk, "20110000003"},
        {"Tab to OK, Space", {int(Qt::Key_Tab), int(Qt::Key_Space)}, tovix::basekit::mrOk, "20110000003"},
        {"Down twice, Up, Enter", {int(Qt::Key_Down), int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_Return)},
         tovix::basekit::mrOk, "20110000004"},
        {"a number typed, Enter", {"10000001", int(Qt::Key_Return)}, tovix::basekit::mrOk, "20110000001"},
        {"a number typed, F2", {"10000002", int(Qt::Key_F2)}, tovix::basekit::mrOk, "20110000002"},
        {"Esc", {int(Qt::Key_Escape)}, tovix::basekit::mrCancel, "201"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TS006 form;
        form.ShowLastBills("201", "201");
        // The driver runs while ShowModal is open on the modal form: it activates the form, checks
        // the focus and sends the keys.
        tovix::basekit::ScopedModalDriver driver([&](tovix::basekit::TFrm_Base &f) {
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            // The focus must start in the search field, so the keys go to it.
            ASSERT_EQ(QApplication::focusWidget(), form.EDT_SEACH_NOID);
            for (const QVariant &k : c.keys) {
                // A typed text is sent one character at a time, each as a key click.
                if (k.typeId() == QMetaType::QString) {
                    for (const QChar ch : k.toString())
                        QTest::keyClick(f.windowHandle(), ch.toLatin1());
                } else {
                    QTest::keyClick(f.windowHandle(), Qt::Key(k.toInt()));
                }
            }
        });
        EXPECT_EQ(form.ShowModal(), c.result);
        EXPECT_EQ(form.EDT_SEACH_NOID->text(), c.number);
    }
}

} // namespace
