// The test database: the real schema, the data calls through the in-process
// server, seeds that fail loudly, and the recorded data object.
#include "tests/support/form_testing/form_test.h"

#include "platform/basekit/data/dataop.h"
#include "platform/basekit/sql_literal.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "tests/support/time_zone.h"

using namespace tovix::testing;

namespace {

class TestDatabaseTest : public DbFormTest {};

TEST_F(TestDatabaseTest, DataCallsRunTheirTSqlOnTheRealSchema)
{
    db->run("INSERT INTO D1003 (DW_ID, DW_NAME, PYM) VALUES ('01', '个', 'G')");
    tovix::ResultSet rs;
    ASSERT_EQ(tovix::basekit::opensql(rs, "103", "SELECT TOP 1 DW_NAME FROM D1003 WHERE DW_ID = '01 '"), 1)
        << tovix::basekit::lastDataError().toStdString();
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toString(), "个");
    EXPECT_EQ(db->table("SELECT DW_ID, DW_NAME, NULL FROM D1003 UNION ALL SELECT 'Z', 'z', 1"), "01:个:null Z:z:1");
    // A real column type: datetime, not text.
    db->run("INSERT INTO D8101 (NOID, BDATE) VALUES ('SO1', '2024/3/1')");
    EXPECT_EQ(db->value("SELECT CONVERT(varchar(10), BDATE, 120) FROM D8101"), "2024-03-01");
    EXPECT_EQ(calls->execSql("103", "02", "Add", "INSERT INTO D1003 (DW_ID, DW_NAME) VALUES ('02', '箱')"), "Y");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM sys_LOG_IUD WHERE modid = 103"), 1);
    EXPECT_FALSE(calls->getNoid("201", "", 0).isEmpty());
}

TEST_F(TestDatabaseTest, FailingSeedsAndChecksThrow)
{
    const char *const bad[] = {"INSERT INTO D1003 (NO_SUCH_COLUMN) VALUES (1)", "SELECT * FROM NO_SUCH_TABLE",
                               "INSERT INTO D1003 (DW_ID) VALUES ('01'); INSERT INTO D1003 (DW_ID) VALUES ('01')"};
    for (const char *sql : bad) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db->run(sql), std::runtime_error);
        EXPECT_THROW(db->value(sql), std::runtime_error);
    }
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1003"), 0) << "a failed seed writes nothing";
}

TEST_F(TestDatabaseTest, CallsAreRecordedAndBatchesCanBeRefused)
{
    tovix::ResultSet rs;
    EXPECT_FALSE(calls->openSql("103", "SELECT NO_SUCH_COLUMN FROM D1003", rs)) << "the engine's own refusal";
    calls->failWith = "连接已断开";
    EXPECT_EQ(calls->execSql("103", "01", "Add", "INSERT INTO D1003 (DW_ID) VALUES ('01')"), "连接已断开");
    calls->failWith.clear();
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1003"), 0);
    ASSERT_EQ(calls->execs.size(), 1);
    EXPECT_EQ(calls->execs[0].moduleId, "103");
    EXPECT_EQ(calls->execs[0].operation, "Add");
    EXPECT_EQ(calls->queries, QStringList{"SELECT NO_SUCH_COLUMN FROM D1003"});
}

TEST_F(TestDatabaseTest, EveryModulesDefaultNumberFitsItsDocumentTable)
{
    // Each numbered module's next number, with no digits given, goes into its
    // own table's number column.
    const tovix::ResultSet modules = db->rows(
        "SELECT MOD_ID, TABLENAME, FIELDNAME FROM sys_MODUL WHERE AUID_CLASS BETWEEN 1 AND 4 "
        "AND ISNULL(TABLENAME, '') <> '' AND ISNULL(FIELDNAME, '') <> ''");
    ASSERT_FALSE(modules.rows.empty());
    for (const auto &m : modules.rows) {
        const QString module = m[0].toString(), table = m[1].toString().trimmed(), field = m[2].toString().trimmed();
        SCOPED_TRACE(module.toStdString() + " " + table.toStdString());
        const QString noid = calls->getNoid(module, "", 0);
        ASSERT_FALSE(noid.isEmpty());
        EXPECT_EQ(calls->execSql(module, noid, "Add",
                                 QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(table, field, tovix::basekit::QuotedStr(noid))),
                  "Y");
    }
}

TEST_F(TestDatabaseTest, EachTestStartsFromTheSchemaAlone)
{
    // No rows left by another test; the schema's seed rows are there.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1003"), 0);
    EXPECT_GT(db->count("SELECT COUNT(*) FROM sys_MODUL"), 0);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM SYS_USER WHERE USER_ID <> 'TEST'"), 0);
}

// The program's clock and the engine's stand at one instant: what the program
// takes for today and what GETDATE() and a column's default write agree, a
// second before midnight and a second after.
TEST_F(TestDatabaseTest, ProgramAndEngineReadOnePinnedClockAcrossMidnight)
{
    db->clock().set(QDateTime(QDate(2026, 3, 28), QTime(23, 59, 59)));
    for (const char *day : {"2026-03-28", "2026-03-29"}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(tovix::today().toString(Qt::ISODate), day);
        tovix::ResultSet rs;
        ASSERT_EQ(tovix::basekit::opensql(rs, "103", "SELECT GETDATE() AS NOW"), 1);
        EXPECT_EQ(rs.dateTime(0, "now"), tovix::now());
        db->run("DELETE FROM D1801; INSERT INTO D1801 (WL_ID) VALUES ('A1')"); // BDATE by its default
        EXPECT_EQ(db->value("SELECT CONVERT(varchar(10), BDATE, 23) FROM D1801"), day);
        db->clock().advanceSecs(1);
    }
}

// A stored date-time is a wall-clock value: in a zone whose clocks skip an
// hour, a time inside that hour reads back, shows and is written as stored.
TEST_F(TestDatabaseTest, DateTimesInADaylightSavingGapStayAsStored)
{
    ScopedTimeZone berlin("Europe/Berlin");
    db->run("INSERT INTO D8101 (NOID, BDATE) VALUES ('SO1', '2026-03-29 02:30:00')");
    tovix::ResultSet rs;
    ASSERT_EQ(tovix::basekit::opensql(rs, "103", "SELECT NOID, BDATE, DATEADD(hour, 1, BDATE) AS LATER FROM D8101"), 1);
    const QDateTime stored = rs.dateTime(0, "BDATE");
    ASSERT_TRUE(stored.isValid());
    EXPECT_EQ(rs.text(0, "BDATE"), "2026-03-29 02:30:00");
    EXPECT_EQ(stored.secsTo(rs.dateTime(0, "LATER")), 3600);

    tovix::data::ClientDataSet ds("D8101");
    ds.loadFromResultSet(rs);
    ASSERT_EQ(ds.fieldByName("BDATE")->asDateTime(), stored);
    EXPECT_EQ(ds.fieldByName("BDATE")->asString(), "2026-03-29 02:30:00");
    ds.edit();
    ds.fieldByName("BDATE")->setAsString("2026-03-29 02:45:00"); // typed
    ds.post();
    EXPECT_EQ(tovix::basekit::sqlDateTime(ds.fieldByName("BDATE")->asDateTime()), "'2026-03-29 02:45:00'");
}

} // namespace
