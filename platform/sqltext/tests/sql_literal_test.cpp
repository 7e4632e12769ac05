/*
 * Unit tests for the literal helpers: quoting, LIKE escaping, fixed point, dates, variant values
 * and names. The LIKE patterns are also run on an in-memory SQLite database to show that they
 * match only literally.
 */
#include "platform/sqltext/sql_literal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>

using namespace tovix::sqltext;

namespace {

TEST(SqlLiteral, QuotedText)
{
    // The injection-shaped text stays one literal: its quote is doubled, so everything after it
    // remains data.
    const std::pair<const char *, const char *> cases[] = {
        {"", "''"},
        {"abc", "'abc'"},
        {"O'Neil", "'O''Neil'"},
        {"''", "''''''"},
        {"x'; drop table d1801;--", "'x''; drop table d1801;--'"},
        {"商品'名", "'商品''名'"},
    };
    for (const auto &[in, out] : cases) {
        EXPECT_EQ(QuotedStr(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
        EXPECT_EQ(QuotedStr(std::string_view(in)), out) << in;
    }
    // Place markers typed as text stay as they are.
    for (int d = 1; d <= 9; ++d) {
        // %1 to %9 look like QString::arg markers. Every helper must leave them as typed, and the
        // LIKE form escapes only the %.
        const QString marker = QStringLiteral("%") + QString::number(d);
        EXPECT_EQ(QuotedStr(marker + "'" + marker), "'" + marker + "''" + marker + "'");
        EXPECT_EQ(likeContains(marker), "'%\\" + marker + "%' ESCAPE '\\'");
        EXPECT_EQ(sqlValue(QVariant(marker)), "'" + marker + "'");
    }
    // Only the empty text becomes NULL; a lone quote becomes ''''.
    EXPECT_EQ(QuotedOrNull(""), "NULL");
    EXPECT_EQ(QuotedOrNull("V01"), "'V01'");
    EXPECT_EQ(QuotedOrNull("'"), "''''");
}

TEST(SqlLiteral, LikePatterns)
{
    // Raw strings keep the backslashes literal, so each expected text reads exactly as the SQL
    // that is sent.
    const std::pair<const char *, const char *> cases[] = {
        {"abc", R"('%abc%')"},
        {"50%", R"('%50\%%' ESCAPE '\')"},
        {"A_1", R"('%A\_1%' ESCAPE '\')"},
        {"[x]", R"('%\[x]%' ESCAPE '\')"},
        {"a\\b", R"('%a\\b%' ESCAPE '\')"},
        {"it's", R"('%it''s%')"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(likeContains(in), out) << in;
    EXPECT_EQ(likeStartsWith("6901_"), R"('6901\_%' ESCAPE '\')");
}

// The patterns run on SQLite underneath: a typed value matches itself and
// nothing its pattern characters would otherwise let through.
TEST(SqlLiteral, LikePatternsMatchLiterallyInSqlite)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    auto matches = [db](const QString &value, const QString &literal) {
        // The value is quoted too, so the left side of LIKE is a literal text, just as a stored
        // column value would be.
        const QByteArray sql = ("select " + QuotedStr(value) + " like " + literal).toUtf8();
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sql.constData();
        // If prepare failed, the failed expectation above reports it and this case counts as no
        // match.
        const bool m = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
        return m;
    };
    // Each typed pattern character must match itself and not what it would stand for as a
    // wildcard. COLA matching cola relies on SQLite's LIKE ignoring ASCII case.
    const struct {
        const char *typed;
        const char *value;
        bool match;
    } cases[] = {
        {"50%", "满50%减", true},  {"50%", "满500减", false}, {"A_1", "xA_1y", true},
        {"A_1", "xAB1y", false},   {"[x]", "a[x]b", true},    {"[x]", "axb", false},
        {"a\\b", "a\\b", true},    {"a\\b", "ab", false},     {"it's", "it's", true},
        {"可乐", "百事可乐", true}, {"COLA", "cola", true},   {"%1", "a%1b", true},
        {"%1", "a1b", false},      {"%9", "%9", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matches(QString::fromUtf8(c.value), likeContains(QString::fromUtf8(c.typed))), c.match)
            << c.typed << " / " << c.value;
    // The starts-with form keeps only the trailing wildcard, so the underscore in 6901_ must match
    // literally at the start.
    EXPECT_TRUE(matches("6901_23", likeStartsWith("6901_")));
    EXPECT_FALSE(matches("6901023", likeStartsWith("6901_")));
    sqlite3_close(db);
}

TEST(SqlLiteral, FixedPointNumbers)
{
    // 2.345 and -1.5 show rounding half away from zero on the 15-digit value. 5 with -1 decimals
    // is written with no decimals, and NaN becomes 0.00.
    struct Case {
        double v;
        int decimals;
        const char *out;
    } cases[] = {
        {3.5, 2, "              3.50"},
        {2.345, 2, "              2.35"},
        {-1.5, 0, "                -2"},
        {1234567.891, 4, "      1234567.8910"},
        {0.1 + 0.2, 1, "               0.3"},
        {5, -1, "                 5"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "              0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqlFixed(c.v, c.decimals), c.out) << c.v;
}

TEST(SqlLiteral, DatesAndValues)
{
    EXPECT_EQ(sqlDate(QDate(2024, 3, 5)), "'2024-03-05'");
    EXPECT_EQ(sqlDate(QDate()), "NULL");
    EXPECT_EQ(sqlDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "'2024-03-05 07:08:09'");
    EXPECT_EQ(sqlDateTime(QDateTime()), "NULL");

    EXPECT_EQ(sqlValue(QVariant()), "NULL");
    EXPECT_EQ(sqlValue(QVariant(true)), "1");
    EXPECT_EQ(sqlValue(QVariant(qlonglong(42))), "42");
    // Every whole-number type is written as its number, never as quoted text
    // or as a character.
    const std::pair<QVariant, const char *> wholeNumbers[] = {
        {QVariant(int(-7)), "-7"},
        {QVariant::fromValue(ushort(65535)), "65535"},
        {QVariant::fromValue(std::int64_t(-5)), "-5"},
        {QVariant::fromValue(ulong(5)), "5"},
        {QVariant(qulonglong(18446744073709551615ULL)), "18446744073709551615"},
        {QVariant::fromValue(char('A')), "65"},
        {QVariant::fromValue(static_cast<signed char>(-3)), "-3"},
        {QVariant::fromValue(static_cast<unsigned char>(200)), "200"},
    };
    for (const auto &[value, text] : wholeNumbers)
        EXPECT_EQ(sqlValue(value), text) << value.typeName();
    // 0.1+0.2 is written with 15 significant digits, so the binary noise is gone.
    EXPECT_EQ(sqlValue(QVariant(0.1 + 0.2)), "0.3");
    EXPECT_EQ(sqlValue(QVariant(QString("a'b"))), "'a''b'");
    EXPECT_EQ(sqlValue(QVariant(QDate(2024, 1, 2))), "'2024-01-02'");
    EXPECT_EQ(sqlValue(QVariant(QByteArray("\x01\xab", 2))), "0x01AB");
}

TEST(SqlLiteral, Identifiers)
{
    // # is allowed only in first place, so ##g and a#b fail; bracketed names and non-ASCII letters
    // are refused too.
    const std::pair<const char *, bool> cases[] = {
        {"D1801", true},
        {"wl_id", true},
        {"_x", true},
        {"#tmp_1", true},
        {"", false},
        {"1abc", false},
        {"a#b", false},
        {"##g", false},
        {"a b", false},
        {"a.b", false},
        {"a;drop", false},
        {"x'", false},
        {"[D1801]", false},
        {"商品", false},
    };
    for (const auto &[name, ok] : cases)
        EXPECT_EQ(isSqlIdentifier(QString::fromUtf8(name)), ok) << name;
    // 128 characters is the longest name allowed.
    EXPECT_TRUE(isSqlIdentifier(QString(128, u'a')));
    EXPECT_FALSE(isSqlIdentifier(QString(129, u'a')));
}

} // namespace
