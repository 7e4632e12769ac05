// The parts of tovix-sql that need no database: arguments, GO splitting,
// script decoding and the printed form of results.
#include "tools/tovix-sql/cli.h"

#include "platform/text/gbk.h"

#include <gtest/gtest.h>

using namespace tovix::sql;
using tovix::ColumnType;
using tovix::ResultSet;
using namespace tovix::sql::cli;

namespace {

struct ArgCase {
    QStringList args;
    bool valid;
};

TEST(ToolArguments, AcceptsTheDocumentedFormsOnly)
{
    const ArgCase cases[] = {
        {{"--db", "a.db", "--init"}, true},
        {{"--db", "a.db", "--init", "--force", "--admin-password", "pw"}, true},
        {{"--db", "a.db", "--init-local", "--force"}, true},
        {{"--db", "a.db", "-Q", "select 1"}, true},
        {{"--db", "a.db", "-i", "x.sql"}, true},
        {{"--db", "a.db", "--check"}, true},
        {{"-S", "host:1433", "-U", "sa", "-P", "x", "-Q", "select 1"}, true},
        {{"-S", "host,1433", "-U", "sa", "-Q", "select 1"}, true}, // SQL Server's form; password asked
        {{"-S", "host", "-U", "sa", "-P", "", "-i", "x.sql"}, true},  // an empty password given
        {{"--help"}, true},
        {{"-S", "host", "-Q", "select 1"}, false},            // no user
        {{"-S", "host:x", "-U", "sa", "-Q", "select 1"}, false}, // bad port
        {{"-S", ",1433", "-U", "sa", "-Q", "select 1"}, false},  // no host
        {{"--db", "a.db", "-U", "sa", "-Q", "select 1"}, false}, // a user without a server
        {{"--db", "a.db", "-Q", ""}, false},                   // empty batch
        {{"--db", "a.db", "-Q", " \n\t "}, false},             // blank batch
        {{"--db", "a.db"}, false},                          // no action
        {{"--db", "a.db", "-Q", "x", "-i", "y.sql"}, false}, // two actions
        {{"-Q", "select 1"}, false},                        // no database
        {{"--db", "a.db", "-S", "h", "-Q", "x"}, false},     // two databases
        {{"--db", "a.db", "-Q"}, false},                    // missing value
        {{"--db", "a.db", "-Q", "x", "--force"}, false},
        {{"--db", "a.db", "-Q", "x", "--admin-password", "p"}, false},
        {{"-S", "h", "--init"}, false},
        {{"-S", "h", "-U", "sa", "--check"}, false},         // a file's check, not a server's
        {{"--db", "a.db", "--check", "-Q", "x"}, false},
        {{"--db", "a.db", "--init", "--bogus"}, false},
    };
    for (const ArgCase &c : cases) {
        QString error;
        const auto o = parseArguments(c.args, error);
        EXPECT_EQ(o.has_value(), c.valid) << c.args.join(' ').toStdString() << ": " << error.toStdString();
        if (!c.valid) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
    QString error;
    const auto o = parseArguments({"--db", "a.db", "-Q", "select 1"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->db, "a.db");
    EXPECT_EQ(o->query, QString("select 1"));
    const auto help = parseArguments({"--db", "a.db", "--help"}, error);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->help);
    const auto noPassword = parseArguments({"-S", "h", "-U", "sa", "-Q", "select 1"}, error);
    ASSERT_TRUE(noPassword);
    EXPECT_FALSE(noPassword->password); // asked for, not taken as empty
}

TEST(ToolScript, SplitsOnLinesHoldingOnlyGo)
{
    const QString script = "create table t (a int)\r\nGO\r\n"
                           "insert into t values (1)\n  go  \n"
                           "\n\ngo\n"                 // an empty batch is dropped
                           "select 'GO' as x\n"
                           "-- GOTO and go inside a line are not separators\n"
                           "select 1 go\n"
                           "Go";
    const std::vector<Batch> batches = splitOnGo(script);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].text.trimmed(), "create table t (a int)");
    EXPECT_EQ(batches[0].firstLine, 1);
    EXPECT_EQ(batches[1].text.trimmed(), "insert into t values (1)");
    EXPECT_EQ(batches[1].firstLine, 3);
    EXPECT_TRUE(batches[2].text.startsWith("select 'GO' as x\n"));
    EXPECT_TRUE(batches[2].text.contains("select 1 go"));
    EXPECT_EQ(batches[2].firstLine, 8);
    EXPECT_TRUE(splitOnGo("").empty());
    EXPECT_EQ(splitOnGo("select 1").size(), 1u);
}

TEST(ToolScript, DecodesUtf8WithOrWithoutMarkAndFallsBackToGbk)
{
    const QString text = QString::fromUtf8("select '饮料'");
    EXPECT_EQ(decodeScript(text.toUtf8()), text);
    EXPECT_EQ(decodeScript(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    EXPECT_EQ(decodeScript(tovix::text::toGbk(text)), text);
}

TEST(ToolOutput, PrintsHeaderRowsNullsAndTypedValues)
{
    CallResult r;
    r.ok = true;
    ResultSet rs;
    rs.columns = {{"NOID", ColumnType::Text},          {"BDATE", ColumnType::DateTime},
                  {"MONEY", ColumnType::Decimal, 0, 2}, {"DJ", ColumnType::Decimal},
                  {"T", ColumnType::Boolean},          {"金额", ColumnType::Integer}};
    rs.rows.push_back({QVariant(QString("10510000001")),
                       QVariant(QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0, 5))), QVariant(2.5), QVariant(25.0),
                       QVariant(true), QVariant(qlonglong(106))});
    rs.rows.push_back({QVariant(QString("饮料 (1)")), QVariant(), QVariant(), QVariant(0.8), QVariant(false),
                       QVariant()});
    r.rows = rs;
    EXPECT_EQ(QString::fromUtf8(formatResult(r)),
              QString::fromUtf8("NOID\tBDATE\tMONEY\tDJ\tT\t金额\n"
                                "10510000001\t2024-03-01 09:00:00.005\t2.50\t25\t1\t106\n"
                                "饮料 (1)\tNULL\tNULL\t0.8\t0\tNULL\n"));

    CallResult empty;
    empty.ok = true;
    empty.rows = ResultSet{{{"A", ColumnType::Integer}}, {}};
    EXPECT_EQ(formatResult(empty), QByteArray("A\n"));

    CallResult done;
    done.ok = true;
    EXPECT_EQ(formatResult(done), QByteArray("Y\n"));
}

} // namespace
