// The local store and the routing of the cashier's SQL in the stand-alone
// edition and while offline.
#include "cashier/store/tests/store_fixture.h"

#include "platform/data/client_dataset.h"
#include "tests/support/qt_printers.h"

#include <QTextEdit>

using namespace tovix::cashier;
using tovix::basekit::U_glo;
using tovix::testing::Rows;
using tovix::testing::StoreTest;

namespace {

// kShift1 and kShift2 add shift rows '01' and '02' to D711. kShifts reads CLASSID back in key
// order, so each check can compare what is in the store as an ordered list of rows.
const QString kShift1 = QStringLiteral("INSERT INTO D711 VALUES('01','早班')");
const QString kShift2 = QStringLiteral("INSERT INTO D711 VALUES('02','晚班')");
const QString kShifts = QStringLiteral("select CLASSID from D711 order by CLASSID");

} // namespace

// The fixture builds one holder over its temporary folder, so instance() must be that holder. Its
// log pane is the one registered globally, with the Tag property set to 100.
TEST_F(StoreTest, HolderRegistersItsLogPaneAndOpensTheStoreBesideTheProgram)
{
    EXPECT_EQ(U_glo().G_SqlTextRich, holder->RichEdit1);
    EXPECT_EQ(holder->RichEdit1->property("Tag").toInt(), 100);
    EXPECT_EQ(holder->storePath(), dir.filePath(QStringLiteral("TOVIXZ")));
    EXPECT_EQ(TFrm_Sys_Global::instance(), holder.get());
    EXPECT_FALSE(holder->isVisible());
}

TEST_F(StoreTest, MissingStoreIsReportedAndNotCreatedEmpty)
{
    QTemporaryDir empty;
    // The fixture's holder is destroyed first, so the free LocalExec and PosExec below go to
    // other, the last holder made, whose folder has no store.
    holder.reset();
    TFrm_Sys_Global other(empty.path());
    EXPECT_FALSE(other.storeConnected());
    EXPECT_NE(other.storeError().indexOf(QStringLiteral("TOVIXZ")), -1);
    // A missing store stays missing: the holder reports it through storeError and does not create
    // an empty file in its place.
    EXPECT_FALSE(QFile::exists(empty.filePath(QStringLiteral("TOVIXZ"))));
    // With no store, the batch fails. That failure sticks, so the commit call answers ERROR rather
    // than the "" meant for nothing open.
    EXPECT_EQ(LocalExec(kShift1, false), QStringLiteral("ERROR"));
    EXPECT_EQ(LocalExec(QString(), true), QStringLiteral("ERROR"));
    // Offline, PosExec routes to the local store, and a local failure is thrown as LocalStoreError
    // rather than returned as text.
    U_glo().ftj = true;
    EXPECT_THROW(PosExec("719", "", "Add", kShift1, false, false, false, false), LocalStoreError);
}

// LocalExec holds one transaction until the commit call; a failure rolls it
// all back and answers ERROR until the commit call, which fails too.
TEST_F(StoreTest, LocalExecCommitsItsBatchesTogetherOrNotAtAll)
{
    // A Step is one LocalExec call and its expected answer. A Case is a run of steps followed by
    // the rows that must have been committed.
    struct Step {
        QString sql;
        bool commit;
        const char *answer;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        Rows committed;
    };
    // This fails only when '01' is already in the same transaction, so it always follows kShift1.
    // The failure rolls kShift1 back with it.
    const QString bad = QStringLiteral("INSERT INTO D711 VALUES('01','重复')");
    const std::vector<Case> cases = {
        {"commit with nothing open", {{QString(), true, ""}}, {}},
        {"two batches, one commit", {{kShift1, false, "Y"}, {kShift2, false, "Y"}, {QString(), true, "Y"}}, {{"01"}, {"02"}}},
        {"second fails: both undone",
         {{kShift1, false, "Y"}, {bad, false, "ERROR"}, {QString(), true, "ERROR"}},
         {}},
        {"error sticks until the commit call",
         {{kShift1, false, "Y"}, {bad, false, "ERROR"}, {kShift2, false, "ERROR"}, {QString(), true, "ERROR"},
          {kShift2, false, "Y"}, {QString(), true, "Y"}},
         {{"02"}}},
        {"commit ignores its sql", {{kShift1, false, "Y"}, {kShift2, true, "Y"}}, {{"01"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This clears D711 through the fixture's own access, outside the holder's transaction, so
        // no case sees another case's rows.
        local("DELETE FROM D711");
        for (const Step &s : c.steps)
            EXPECT_EQ(LocalExec(s.sql, s.commit), QString::fromUtf8(s.answer)) << s.sql.toStdString();
        EXPECT_EQ(local(kShifts), c.committed);
    }
}

TEST_F(StoreTest, OpenLocalTransactionIsInvisibleToOthersAndReadableByTheTill)
{
    EXPECT_EQ(LocalExec(kShift1, false), QStringLiteral("Y"));
    // Outside the open transaction, the fixture sees nothing yet. PosOpen with forceLocal reads
    // through the holder's session and sees the uncommitted row.
    EXPECT_EQ(local(kShifts), Rows{});
    tovix::ResultSet rs;
    EXPECT_EQ(PosOpen(rs, kShifts, true), 1);
    EXPECT_EQ(tovix::testing::rowsOf(rs), Rows{{"01"}});
    // a bill stored locally is its own unit: it would commit or roll back with the download
    EXPECT_THROW(PosExec("719", "", "Add", kShift2, false, false, false, true), LocalStoreError);
    // Once the commit ends the transaction, the same forced-local PosExec is accepted and commits
    // on its own.
    EXPECT_EQ(LocalExec(QString(), true), QStringLiteral("Y"));
    EXPECT_EQ(local(kShifts), Rows{{"01"}});
    EXPECT_EQ(PosExec("719", "", "Add", kShift2, false, false, false, true), QStringLiteral("Y"));
    EXPECT_EQ(local(kShifts), (Rows{{"01"}, {"02"}}));
}

TEST_F(StoreTest, DisconnectingTheStoreDropsAnOpenTransaction)
{
    EXPECT_EQ(LocalExec(kShift1, false), QStringLiteral("Y"));
    // Disconnecting while a transaction is open still answers true. The open transaction goes with
    // the connection, so reads then throw until the store is connected again.
    EXPECT_TRUE(holder->ConnectStore(false));
    tovix::ResultSet rs;
    EXPECT_THROW(PosOpen(rs, kShifts, true), LocalStoreError);
    EXPECT_TRUE(holder->ConnectStore(true));
    // The lost transaction counts as failed: the commit call answers ERROR, not "" or "Y", and
    // '01' never reaches the store.
    EXPECT_EQ(LocalExec(QString(), true), QStringLiteral("ERROR"));
    EXPECT_EQ(local(kShifts), Rows{});
}

// What PosExec does by the state of the till and the server's answer, in the
// stand-alone edition (no offline mode: a failure comes back as it is).
TEST_F(StoreTest, PosExecRoutesByStateAndAnswer)
{
    const QString bill = QStringLiteral("INSERT INTO D712 (NOID, ZD_ID) VALUES ('10110000001', '101')");
    struct Case {
        const char *name;
        bool offline, mustOnline, forceLocal;
        QString sql;
        QString answer; // "" : the offline refusal
        bool onServer, onLocal;
    };
    const std::vector<Case> cases = {
        {"online", false, false, false, bill, "Y", true, false},
        {"offline", true, false, false, bill, "Y", false, true},
        {"force local", false, false, true, bill, "Y", false, true},
        {"offline, must be online", true, true, false, bill, "", false, false},
        {"must be online, online", false, true, false, bill, "Y", true, false},
        {"server error, stand-alone", false, false, false, bill + " INSERT INTO NO_SUCH VALUES (1)", "NO_SUCH", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->run("DELETE FROM D712");
        local("DELETE FROM D712");
        shown.clear();
        // ftj true means offline. Each case sets it, and PosExec must leave it and the display
        // untouched in this edition.
        U_glo().ftj = c.offline;
        const QString answer = PosExec("719", "", "Add", c.sql, c.mustOnline, false, false, c.forceLocal);
        if (c.answer.isEmpty())
            EXPECT_EQ(answer, offlineRefusalText());
        else if (c.answer == "Y")
            EXPECT_EQ(answer, "Y");
        else
            EXPECT_NE(answer.indexOf(c.answer), -1) << answer.toStdString();
        EXPECT_EQ(remote("select count(*) from D712"), Rows{{c.onServer ? "1" : "0"}});
        EXPECT_EQ(local("select count(*) from D712"), Rows{{c.onLocal ? "1" : "0"}});
        EXPECT_EQ(bool(U_glo().ftj), c.offline);
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(StoreTest, OfflineRefusalIsFourLines)
{
    // The refusal is four lines joined by CRLF, compared line by line.
    EXPECT_EQ(offlineRefusalText().split(QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("网络已断开!"), QStringLiteral("1、系统关闭离线功能! 2、本单使用储值支付"),
                           QStringLiteral("以前两种情况会造成单据不能成功保存到服务器时，无法自动转成离线保存"),
                           QStringLiteral("请于网络连通后再次尝试保存!")}));
}

TEST_F(StoreTest, LocalFailureOfPosExecAndPosOpenRaises)
{
    // Offline, both routines go to the local store, and the missing table makes each of them
    // throw.
    U_glo().ftj = true;
    EXPECT_THROW(PosExec("719", "", "Add", QStringLiteral("INSERT INTO NO_SUCH VALUES (1)"), false, false, false, false),
                 LocalStoreError);
    tovix::ResultSet rs;
    EXPECT_THROW(PosOpen(rs, QStringLiteral("select * from NO_SUCH")), LocalStoreError);
}

TEST_F(StoreTest, PosOpenReadsTheServerOnlineAndTheStoreOffline)
{
    // The server holds '09' and the store holds '01', so the rows that come back show which side
    // answered.
    server->run("INSERT INTO D711 (CLASSID, CLASSNAME) VALUES ('09', '夜班')");
    local(kShift1);
    struct Case {
        const char *name;
        bool offline, forceLocal;
        Rows rows;
    };
    // forceLocal reads the store even while online; only the plain online case gets the server's
    // row.
    for (const Case &c : {Case{"online", false, false, {{"09"}}}, Case{"offline", true, false, {{"01"}}},
                          Case{"force local", false, true, {{"01"}}}}) {
        SCOPED_TRACE(c.name);
        U_glo().ftj = c.offline;
        tovix::data::ClientDataSet ds;
        EXPECT_EQ(PosOpen(ds, kShifts, c.forceLocal), 1);
        Rows got;
        for (ds.first(); !ds.eof(); ds.next())
            got.push_back({ds.fieldByName(QStringLiteral("CLASSID"))->asString()});
        EXPECT_EQ(got, c.rows);
    }
    // stand-alone: a failed query leaves the data set as it was
    U_glo().ftj = false;
    tovix::ResultSet rs;
    // The data set is given a KEEP column beforehand, so the check below can prove a failed query
    // left it untouched.
    rs.columns = {{QStringLiteral("KEEP"), tovix::ColumnType::Text}};
    // The server query fails and PosOpen answers 0. The till stays online, and the store still
    // holds only '01', so the preparation kShift2 never ran.
    EXPECT_EQ(PosOpen(rs, QStringLiteral("select * from NO_SUCH"), false, kShift2, kShifts), 0);
    EXPECT_EQ(rs.columnIndex(QStringLiteral("KEEP")), 0);
    EXPECT_FALSE(U_glo().ftj);
    EXPECT_EQ(local(kShifts), Rows{{"01"}});
}

// The download's shapes and the local-only tables the till writes.
TEST_F(StoreTest, LocalSchemaTakesTheTillsStatements)
{
    // These are the till's own statements, one per shape the local schema must take: download
    // tables, plus the local-only SYS_CO, d1801dwtmp and DB_INFO.
    const QStringList batch = {
        "INSERT INTO D711  VALUES('01','早班');",
        "INSERT INTO D1801 VALUES('00001','可乐','500ml','KL','01');",
        "INSERT INTO SYS_CO VALUES('1,1,1');",
        "INSERT INTO D1801DW (ADW, T, WL_ID, DW_ID, ABASE, SJ, VIPSJ, CGJ, TM) VALUES (1, 0, '00001', '01', 1, 3, 2.8, 2, '690');",
        "insert into d1801dwtmp select * from d1801dw;",
        "INSERT INTO DB_INFO (ZD_ID, BNOID, CLASSID, USER_ID, BDATE, BMONEY) VALUES ('101', '10110000001', '01', '01', '2026-12-13 08:00:00', 100);",
        "update db_info set NUM=NUM+1;",
    };
    for (const QString &s : batch)
        EXPECT_EQ(LocalExec(s, false), QStringLiteral("Y")) << s.toStdString() << " " << holder->lastLocalError().toStdString();
    EXPECT_EQ(LocalExec(QString(), true), QStringLiteral("Y"));
    // The row was inserted without NUM, and one NUM=NUM+1 left it at 1, so NUM started at 0.
    EXPECT_EQ(local("select NUM from db_info"), Rows{{"1"}});
    EXPECT_EQ(local("select TM from d1801dwtmp"), Rows{{"690"}});
    EXPECT_EQ(local("select PARAM from SYS_CO"), Rows{{"1,1,1"}});
}
