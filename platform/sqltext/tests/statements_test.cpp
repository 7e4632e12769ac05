/*
 * Tests the statement builders both as exact text and by running them on an in-memory SQLite
 * database. This checks quoting, NULLs and keys against a real engine. Names that are not SQL
 * names must throw.
 */
#include "platform/sqltext/statements.h"

#include "platform/sqltext/sql_literal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace tovix::sqltext;

namespace {

// An in-memory SQLite database: statements run, a query's first column read.
class Sqlite {
public:
    // The open result is not checked here; each test asserts the result of its first run instead.
    Sqlite() { sqlite3_open(":memory:", &db_); }
    ~Sqlite() { sqlite3_close(db_); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;

    // Returns the sqlite3_exec code so callers can assert SQLITE_OK.
    int run(const QString &sql) { return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }
    QStringList rows(const char *query)
    {
        QStringList rows;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, query, -1, &st, nullptr) != SQLITE_OK)
            return {QStringLiteral("query refused")};
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return rows;
    }

private:
    sqlite3 *db_ = nullptr;
};

// The statements as text, and run on SQLite underneath: each value lands in
// the column named beside it, quotes and all.
TEST(Statements, EachColumnIsNamedOnceBesideItsValue)
{
    // The values come from the literal helpers: a quote inside text, a % that must stay, padded
    // fixed point, a date, and an empty note that becomes NULL.
    const std::vector<ColumnValue> row{{"CODE", QuotedStr(QStringLiteral("O'1"))},
                                       {"NAME", QuotedStr(QStringLiteral("50% 'off'"))},
                                       {"RATE", sqlFixed(0.125, 4)},
                                       {"DAY", sqlDate(QDate(2025, 2, 3))},
                                       {"NOTE", QuotedOrNull(QString())}};
    const QString insert = insertStatement("T1", row);
    // sqlFixed's 18-character padding appears as blanks inside the values list; SQL ignores them.
    EXPECT_EQ(insert, "insert into T1 (CODE,NAME,RATE,DAY,NOTE) values ('O''1','50% ''off''',"
                      "            0.1250,'2025-02-03',NULL)");
    // An invalid QDate makes DAY NULL.
    const QString update = updateStatement("T1", {{"NAME", QuotedStr(QStringLiteral("new"))}, {"DAY", sqlDate(QDate())}},
                                           {"CODE", QuotedStr(QStringLiteral("O'1"))});
    EXPECT_EQ(update, "update T1 set NAME='new',DAY=NULL where CODE='O''1'");

    Sqlite db;
    ASSERT_EQ(db.run("create table T1 (CODE text, NAME text, RATE real, DAY text, NOTE text)"), SQLITE_OK);
    ASSERT_EQ(db.run(insert), SQLITE_OK);
    // This second row shows that the update's key changes only the O'1 row.
    ASSERT_EQ(db.run(insertStatement("T1", {{"CODE", QuotedStr(QStringLiteral("X"))}, {"NAME", QuotedStr(QStringLiteral("other"))}})), SQLITE_OK);
    ASSERT_EQ(db.run(update), SQLITE_OK);
    // ifnull turns NULL into visible markers, so NULL and empty text can be told apart. RATE of
    // the second row is never set.
    const QStringList rows = db.rows("select CODE || '|' || NAME || '|' || ifnull(RATE, '') || '|' || ifnull(DAY, 'null') || '|' || "
                                     "ifnull(NOTE, 'null') from T1 order by CODE");
    // SQLite prints the padded 0.1250 back as the real 0.125.
    EXPECT_EQ(rows, (QStringList{"O'1|new|0.125|null|null", "X|other||null|null"}));
}

// A key of two columns, and rows inserted from a select: only the rows the
// key and the source name are touched.
TEST(Statements, KeysOfSeveralColumnsAndRowsFromASelect)
{
    // T is an unquoted number and ITEM a quoted text; a row changes only when both match.
    const QString update = updateStatement("U", {{"PRICE", sqlFixed(2.5, 2)}},
                                           {{"T", "1"}, {"ITEM", QuotedStr(QStringLiteral("A'1"))}});
    EXPECT_EQ(update, "update U set PRICE=              2.50 where T=1 and ITEM='A''1'");
    // Values may name source columns: ITEM and PRICE are copied from U, while NOTE is a constant.
    const QString copy = insertSelectStatement("H", {{"ITEM", "ITEM"}, {"PRICE", "PRICE"}, {"NOTE", QuotedStr(QStringLiteral("copy"))}},
                                               "from U where ITEM=" + QuotedStr(QStringLiteral("A'1")));
    EXPECT_EQ(copy, "insert into H (ITEM,PRICE,NOTE) select ITEM,PRICE,'copy' from U where ITEM='A''1'");
    // The TOP form is checked as text only and is not run on SQLite.
    EXPECT_EQ(insertSelectStatement("S", {{"ITEM", QuotedStr(QStringLiteral("A"))}, {"STORE", "ID"}}, "from W", 1),
              "insert into S (ITEM,STORE) select top 1 'A',ID from W");
    // An empty key list and a column name containing a blank must both throw.
    EXPECT_THROW(updateStatement("U", {{"PRICE", "1"}}, std::initializer_list<ColumnValue>{}), std::invalid_argument);
    EXPECT_THROW(insertSelectStatement("H", {{"ITEM x", "ITEM"}}, "from U"), std::invalid_argument);

    Sqlite db;
    ASSERT_EQ(db.run("create table U (T int, ITEM text, PRICE real)"), SQLITE_OK);
    ASSERT_EQ(db.run("create table H (ITEM text, PRICE real, NOTE text)"), SQLITE_OK);
    // Of these three rows, only (1, A'1) matches both key columns.
    ASSERT_EQ(db.run("insert into U values (1,'A''1',1),(0,'A''1',1),(1,'B',1)"), SQLITE_OK);
    ASSERT_EQ(db.run(update), SQLITE_OK);
    ASSERT_EQ(db.run(copy), SQLITE_OK);
    const QStringList rows = db.rows("select 'U|' || T || '|' || ITEM || '|' || PRICE from U union all "
                                     "select 'H|' || ITEM || '|' || PRICE || '|' || NOTE from H order by 1");
    // The copy takes both A'1 rows, priced 1.0 and the updated 2.5; the other U rows keep 1.0.
    EXPECT_EQ(rows, (QStringList{"H|A'1|1.0|copy", "H|A'1|2.5|copy", "U|0|A'1|1.0", "U|1|A'1|2.5", "U|1|B|1.0"}));
}

TEST(Statements, NamesThatAreNoSqlNamesAreRefused)
{
    // Each case puts an invalid name in the table or column place, and both builders must refuse
    // it.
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
    // An invalid key column is refused as well.
    EXPECT_THROW(updateStatement("T1", {{"NAME", "1"}}, {"CODE x", "1"}), std::invalid_argument);
}

} // namespace
