// The daily close on the engine: the terminal list, the documents, stock and
// costs it leaves, the bills it closes, and every way it stops.
#include "modules/pos/close/close_logic.h"
#include "modules/pos/close/tests/close_fixture.h"
#include "platform/basekit/messages.h"
#include "modules/pos/tests/pos_form_test.h"

using namespace tovix::pos;
using tovix::pos::testing::closeBill;
using tovix::pos::testing::closeLine;

namespace {

// Each test runs on PosFormTest's database and call recorder with the daily-close data seeded on
// top. The helpers below load the terminal list and run a close, both as user TEST in module
// "717".
class DailyCloseTest : public tovix::pos::testing::PosFormTest {
protected:
    void SetUp() override
    {
        PosFormTest::SetUp();
        // This comes after the base SetUp, which provides the db the seed is written into.
        tovix::pos::testing::seedDailyClose(*db);
    }

    // Returns the terminal list as the close shows it, with rights passed straight to DailyClose.
    // The load's success is checked, but the rows are returned either way.
    std::vector<CloseTerminal> loaded(bool rights = false)
    {
        tovix::ResultSet rs;
        EXPECT_TRUE(DailyClose(*calls, "717", "TEST", rights).loadTerminals(rs));
        return closeTerminals(rs);
    }

    // Loads the list and ticks every terminal except those named, so closeAll({"003"}) closes 001
    // and 002 only. The close itself always runs without rights.
    CloseOutcome closeAll(const QStringList &unticked = {})
    {
        std::vector<CloseTerminal> terminals = loaded();
        for (CloseTerminal &t : terminals)
            t.ticked = !unticked.contains(t.zdId);
        return DailyClose(*calls, "717", "TEST", false).run(terminals);
    }

    // Everything a close writes.
    QString written()
    {
        // Joins five tables into one string. A close that stops must leave this string equal to
        // the snapshot taken before it.
        return db->table("SELECT NOID, CK_ID, USER_ID FROM D713 ORDER BY NOID") + " | " +
               db->table("SELECT NOID, WL_ID, SL FROM D713A ORDER BY NOID, WL_ID") + " | " +
               db->table("SELECT WL_ID, CK_ID, KC FROM D1802 ORDER BY WL_ID, CK_ID") + " | " +
               db->table("SELECT WL_ID, KC, MONEY, DJ FROM D1801 ORDER BY WL_ID") + " | " +
               db->table("SELECT NOID, T FROM D712 ORDER BY NOID");
    }
};

// Rows read zdId:count:minNoid:maxNoid. Terminal 002 counts 2 bills while its range runs from
// 002-0001 to 002-0003, because 002-0002, the one still uploading, is not counted.
TEST_F(DailyCloseTest, TheListHoldsTheOpenUploadedBillsOfEachTerminal)
{
    // TEST may write warehouse 10 only.
    const struct {
        bool rights;
        const char *rows;
    } cases[] = {
        {false, "001:2:001-0001:001-0002 002:2:002-0001:002-0003 003:1:003-0001:003-0001"},
        {true, "001:2:001-0001:001-0002 002:2:002-0001:002-0003"},
    };
    // With rights the 003 row drops out. Every listed terminal comes back ticked, and the sort
    // removes any dependence on the list's order.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights);
        QStringList rows;
        for (const CloseTerminal &t : loaded(c.rights)) {
            EXPECT_TRUE(t.ticked);
            rows << QStringList{t.zdId, QString::number(t.count), t.minNoid, t.maxNoid}.join(':');
        }
        rows.sort();
        EXPECT_EQ(rows.join(' '), QString::fromUtf8(c.rows));
    }
}

// A full close of all three terminals, then a second close to show the counter moving on.
TEST_F(DailyCloseTest, ClosesIntoOneDocumentPerLineWarehouse)
{
    const CloseOutcome done = closeAll();
    // Stops the test here, printing the close's own text, if the close did not finish.
    ASSERT_EQ(done.kind, CloseOutcome::Done) << done.text.toStdString();
    EXPECT_EQ(done.text, QStringLiteral("日结完成!!"));

    // Two heads of counter 10000 at the engine's clock, by the user.
    EXPECT_EQ(db->table("SELECT NOID, CK_ID, CONVERT(varchar(19), BDATE, 120), USER_ID, NOTE FROM D713 ORDER BY NOID"),
              "10000-10:10:" + db->clock().now().toString("yyyy-MM-dd hh:mm:ss") + ":TEST:null 10000-20:20:" +
                  db->clock().now().toString("yyyy-MM-dd hh:mm:ss") + ":TEST:null");
    // One line per item and warehouse on the base unit: SL in pieces, SJ the
    // sales over SL (0 where SL nets to 0), MONEY at cost, ODJ the warehouse's
    // price or else the unit's.
    EXPECT_EQ(db->table("SELECT D713A.NOID, D713A.WL_ID, D1801DW.ABASE, D713A.CK_ID, CAST(D713A.SL AS float), "
                        "CAST(D713A.DJ AS float), CAST(ROUND(D713A.SJ, 4) AS float), CAST(D713A.MONEY AS float), "
                        "CAST(D713A.SMONEY AS float), CAST(D713A.ODJ AS float) FROM D713A INNER JOIN D1801DW ON "
                        "D1801DW.ADW = D713A.ADW ORDER BY D713A.NOID, D713A.WL_ID"),
              "10000-10:A1:1:10:17:2:2.7941:34:47.5:3.2 "
              "10000-10:A2:1:10:0:1.5:0:0:0:2.5 "
              "10000-10:A5:1:10:1:5:6:5:6:6 "
              "10000-20:A1:1:20:5:2:3:10:15:3 "
              "10000-20:A3:1:20:4:0:2:0:8:1");
    // Stock: a row made for A3 in 20 (it may go below 0).
    EXPECT_EQ(db->table("SELECT WL_ID, CK_ID, CAST(KC AS float), CHECK_KC FROM D1802 ORDER BY WL_ID, CK_ID"),
              "A1:10:83:false A1:20:19:false A2:10:50:false A3:20:-4:true A4:20:10:false "
              "A5:10:0:false");
    // Totals and cost: A5 at stock 0 keeps its cost.
    EXPECT_EQ(db->table("SELECT WL_ID, CAST(KC AS float), CAST(MONEY AS float), CAST(DJ AS float) FROM D1801 "
                        "WHERE WL_ID LIKE 'A_' ORDER BY WL_ID"),
              "A1:102:204:2 A2:50:75:1.5 A3:-4:0:0 A4:10:30:3 A5:0:0:5");
    // The bills closed; the one still uploading is left as it was.
    EXPECT_EQ(db->table("SELECT NOID, T, F FROM D712 ORDER BY NOID"),
              "001-0001:true:true 001-0002:true:true 002-0001:true:true 002-0002:false:false 002-0003:true:true "
              "003-0001:true:true");
    // Every closed bill has left the list, so nothing remains to load.
    EXPECT_TRUE(loaded().empty());

    // The next close takes the next counter.
    db->run(closeBill("003-0002", "003", "20"));
    // A fresh bill on terminal 003 in warehouse 20 with a single A1 line, so the second close
    // writes only one head.
    db->run(closeLine("003-0002", "A1", "1", "20", "1", "3"));
    ASSERT_EQ(closeAll().kind, CloseOutcome::Done);
    // The counter rose from 10000 to 10001, and only warehouse 20 got a head.
    EXPECT_EQ(db->table("SELECT NOID FROM D713 WHERE NOID LIKE '10001%'"), "10001-20");
}

// With 003 left out there is no head for warehouse 20, and 003's bill stays open with its stock
// untouched.
TEST_F(DailyCloseTest, AnUntickedTerminalKeepsItsBillsOpen)
{
    ASSERT_EQ(closeAll({"003"}).kind, CloseOutcome::Done);
    EXPECT_EQ(db->table("SELECT NOID FROM D713"), "10000-10");
    EXPECT_EQ(db->table("SELECT NOID, T FROM D712 WHERE ZD_ID = '003'"), "003-0001:false");
    // 24 is A1's stock in warehouse 20 before any close. The full close takes 5 pieces off it,
    // which gives the 19 checked in the previous test.
    EXPECT_EQ(db->table("SELECT CAST(KC AS float) FROM D1802 WHERE WL_ID = 'A1' AND CK_ID = '20'"), "24");
    // It is the one left in the list.
    const std::vector<CloseTerminal> left = loaded();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].zdId, "003");
}

// Each case seeds extra data and closes. It then expects either success, or a Shortage outcome
// that wrote nothing and lists the short items.
TEST_F(DailyCloseTest, AShortageChangesNothingAndNamesTheItemsThatWereShort)
{
    const struct {
        const char *name;
        QStringList seed;
        QStringList unticked;
        const char *shortRows; // "" when the close goes through
    } cases[] = {
        // 6 + 5 pieces of A4 against a stock of 10: neither unit alone is short.
        {"units split it",
         {closeBill("003-0002", "003", "20"), closeLine("003-0002", "A4", "6", "20", "1", "22"),
          closeLine("003-0002", "A4", "1", "20", "5", "20")},
         {},
         "20:分店:A4:饼干:瓶:11:10"},
        // No stock row, negative stock forbidden: the row made for it is short.
        {"no stock row",
         {"UPDATE D1801 SET CHECK_KC = 0 WHERE WL_ID = 'A3'"},
         {},
         "20:分店:A3:矿泉水:瓶:4:0"},
        // The short item's terminal is not ticked.
        {"unticked terminal",
         {closeBill("003-0002", "003", "20"), closeLine("003-0002", "A4", "1", "20", "11", "44")},
         {"003"},
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh database, seeded as the fixture would seed it, so one case's rows
        // and close never reach the next.
        db.reset();
        db = std::make_unique<tovix::testing::TestDatabase>();
        tovix::pos::testing::seedPosBasics(*db);
        tovix::pos::testing::seedDailyClose(*db);
        for (const QString &s : c.seed)
            db->run(s);
        // The snapshot is taken after the case's seed, so only the close's own writes would show
        // as a difference.
        const QString before = written();
        const CloseOutcome out = closeAll(c.unticked);
        // An empty shortRows marks a case that must go through; its writes are not checked.
        if (!*c.shortRows) {
            EXPECT_EQ(out.kind, CloseOutcome::Done) << out.text.toStdString();
            continue;
        }
        ASSERT_EQ(out.kind, CloseOutcome::Shortage) << out.text.toStdString();
        EXPECT_EQ(written(), before);
        ASSERT_TRUE(out.shortageLoaded);
        // Each short item is written as CK_ID:CK_NAME:WL_ID:WL_NAME:DW_NAME:SL:KC, where SL is the
        // pieces needed and KC the stock.
        QStringList rows;
        for (size_t r = 0; r < out.shortage.rows.size(); ++r)
            rows << QStringList{out.shortage.text(r, "CK_ID"),   out.shortage.text(r, "CK_NAME"),
                                out.shortage.text(r, "WL_ID"),   out.shortage.text(r, "WL_NAME"),
                                out.shortage.text(r, "DW_NAME"), QString::number(out.shortage.number(r, "SL")),
                                QString::number(out.shortage.number(r, "KC"))}
                        .join(':');
        EXPECT_EQ(rows.join(' '), QString::fromUtf8(c.shortRows));
    }
}

// closeCounter takes the highest existing number and gives the next five-digit counter. Kind 0
// means the counter may be used, and only then is the refusal empty.
TEST_F(DailyCloseTest, TheCounterFollowsTheHighestNumberAndStopsAt99999)
{
    // An empty highest starts at 10000. 99999 has no successor and gives a notice, while a
    // non-numeric prefix gives a failure.
    const struct {
        const char *highest, *counter;
        int kind;
    } cases[] = {
        {"", "10000", 0},
        {"10000-01", "10001", 0},
        {"99998-02", "99999", 0},
        {"99999-01", "", tovix::basekit::MsgNotice},
        {"ABCDE-01", "", tovix::basekit::MsgFailure},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.highest);
        const CloseCounter counter = closeCounter(QString::fromLatin1(c.highest));
        EXPECT_EQ(counter.counter, QString::fromLatin1(c.counter));
        EXPECT_EQ(counter.kind, c.kind);
        EXPECT_EQ(counter.refusal.isEmpty(), c.kind == 0);
    }
    EXPECT_EQ(closeCounter("99999-01").refusal, QStringLiteral("日结单号已达上限(99999),无法继续日结!"));
}

// Both stops happen before any statement runs: the recorded execs stay empty and the tables equal
// the snapshot.
TEST_F(DailyCloseTest, StopsBeforeTheBatchWhenNothingIsTickedOrTheCounterIsSpent)
{
    const struct {
        const char *name, *seed;
        QStringList unticked;
        CloseOutcome::Kind kind;
        const char *text;
    } cases[] = {
        {"nothing ticked", "", {"001", "002", "003"}, CloseOutcome::Nothing, "终端无单据!"},
        {"counter spent", "INSERT INTO D713 (NOID, CK_ID) VALUES ('99999-10', '10')", {}, CloseOutcome::Refused,
         "日结单号已达上限(99999),无法继续日结!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.seed)
            db->run(c.seed);
        const QString before = written();
        // Cleared after the seed, so only statements issued by the close itself would be recorded.
        calls->execs.clear();
        const CloseOutcome out = closeAll(c.unticked);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.text, QString::fromUtf8(c.text));
        // Both stops are reported as notices, not failures.
        EXPECT_EQ(out.messageKind, tovix::basekit::MsgNotice);
        EXPECT_TRUE(calls->execs.isEmpty());
        EXPECT_EQ(written(), before);
    }
}

TEST_F(DailyCloseTest, AClashOnTheNumberIsAFailureWithItsOwnText)
{
    // Another close takes the same counter between the read and the batch.
    tovix::testing::OtherSession other;
    // The hook runs after each query. On the counter query the other session inserts 10000-10, the
    // very number the close is about to write, so the batch's own insert collides with it.
    calls->afterQuery = [&](const QString &sql) {
        if (sql == closeCounterSql()) {
            EXPECT_EQ(other.exec("INSERT INTO D713 (NOID, CK_ID) VALUES ('10000-10', '10')"), "Y");
        }
    };
    const QString before = written();
    const CloseOutcome out = closeAll();
    // The hook is cleared so it cannot fire on the test's later queries.
    calls->afterQuery = nullptr;
    EXPECT_EQ(out.kind, CloseOutcome::Failed);
    EXPECT_EQ(out.messageKind, tovix::basekit::MsgFailure);
    EXPECT_FALSE(out.text.isEmpty());
    // The clash must not be reported with the stock-shortage text, and no shortage table is
    // loaded.
    EXPECT_FALSE(out.text.contains(QStringLiteral("库存不足")));
    EXPECT_FALSE(out.shortageLoaded);
    // The other session's row is removed first. What remains must equal the snapshot, showing the
    // failed batch left nothing behind.
    db->run("DELETE FROM D713 WHERE NOID = '10000-10'");
    EXPECT_EQ(written(), before);
}

TEST_F(DailyCloseTest, TheRangesTakeTheTerminalsAsTyped)
{
    // In SQL, '0''4' is the terminal id 0'4. With the three seeded terminals unticked, only its
    // bill is closed.
    db->run("INSERT INTO D701 (ZD_ID, ZD_NAME, CK_ID) VALUES ('0''4', '引号机', '10')");
    db->run(closeBill("0''4-1", "0''4", "10"));
    db->run(closeLine("0''4-1", "A1", "1", "10", "1", "3"));
    ASSERT_EQ(closeAll({"001", "002", "003"}).kind, CloseOutcome::Done);
    EXPECT_EQ(db->table("SELECT NOID, T FROM D712 WHERE ZD_ID = '0''4'"), "0'4-1:true");
    // D713A holds just that bill's line, so no other terminal's bills entered the close.
    EXPECT_EQ(db->table("SELECT WL_ID, CAST(SL AS float) FROM D713A"), "A1:1");
}

} // namespace
