#include "platform/sqltext/statements.h"

#include "platform/sqltext/sql_literal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace tovix::sqltext;

namespace {

// The statements as text, and run on SQLite underneath: each value lands in
// the column named beside it, quotes and all.
TEST(Statements, EachColumnIsNamedOnceBesideItsValue)
{
    const std::vector<ColumnValue> row{{"CODE", QuotedStr(QStringLiteral("O'1"))},
                                       {"NAME", QuotedStr(QStringLiteral("50% 'off'"))},
                                       {"RATE", sqlFixed(0.125, 4)},
                                       {"DAY", sqlDate(QDate(2025, 2, 3))},
                                       {"NOTE", QuotedOrNull(QString())}};
    const QString insert = insertStatement("T1", row);
    EXPECT_EQ(insert, "insert into T1 (CODE,NAME,RATE,DAY,NOTE) values ('O''1','50% ''off''',"
                      "            0.1250,'2025-02-03',NULL)");
    const QString update = updateStatement("T1", {{"NAME", QuotedStr(QStringLiteral("new"))}, {"DAY", sqlDate(QDate())}},
                                           {"CODE", QuotedStr(QStringLiteral("O'1"))});
    EXPECT_EQ(update, "update T1 set NAME='new',DAY=NULL where CODE='O''1'");

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    auto run = [db](const QString &sql) { return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr); };
    ASSERT_EQ(run("create table T1 (CODE text, NAME text, RATE real, DAY text, NOTE text)"), SQLITE_OK);
    ASSERT_EQ(run(insert), SQLITE_OK);
    ASSERT_EQ(run(insertStatement("T1", {{"CODE", QuotedStr(QStringLiteral("X"))}, {"NAME", QuotedStr(QStringLiteral("other"))}})), SQLITE_OK);
    ASSERT_EQ(run(update), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "select CODE || '|' || NAME || '|' || ifnull(RATE, '') || '|' || ifnull(DAY, 'null') || '|' || "
                                 "ifnull(NOTE, 'null') from T1 order by CODE",
                                 -1, &st, nullptr),
              SQLITE_OK);
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(rows, (QStringList{"O'1|new|0.125|null|null", "X|other||null|null"}));
}

TEST(Statements, NamesThatAreNoSqlNamesAreRefused)
{
    const std::pair<const char *, const char *> cases[] = {
        {"T1; drop table T1", "CODE"},
        {"T1", "CODE=1,NAME"},
        {"", "CODE"},
        {"T1", ""},
        {"T1", "[CODE]"},
    };
    for (const auto &[table, column] : cases) {
        SCOPED_TRACE(std::string(table) + " / " + column);
        EXPECT_THROW(insertStatement(table, {{column, "1"}}), std::invalid_argument);
        EXPECT_THROW(updateStatement(table, {{column, "1"}}, {"CODE", "1"}), std::invalid_argument);
    }
    EXPECT_THROW(updateStatement("T1", {{"NAME", "1"}}, {"CODE x", "1"}), std::invalid_argument);
}

} // namespace
