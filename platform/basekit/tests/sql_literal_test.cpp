#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tovix::basekit;

namespace {

TEST(SqlLiteral, QuotedText)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "''"},
        {"abc", "'abc'"},
        {"O'Neil", "'O''Neil'"},
        {"''", "''''''"},
        {"x'; drop table d1801;--", "'x''; drop table d1801;--'"},
        {"商品'名", "'商品''名'"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(QuotedStr(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    EXPECT_EQ(QuotedOrNull(""), "NULL");
    EXPECT_EQ(QuotedOrNull("V01"), "'V01'");
    EXPECT_EQ(QuotedOrNull("'"), "''''");
}

TEST(SqlLiteral, LikePatterns)
{
    const std::pair<const char *, const char *> cases[] = {
        {"abc", "'%abc%'"},
        {"50%", "'%50[%]%'"},
        {"A_1", "'%A[_]1%'"},
        {"[x]", "'%[[]x]%'"},
        {"it's", "'%it''s%'"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(likeContains(in), out) << in;
    EXPECT_EQ(likeStartsWith("6901_"), "'6901[_]%'");
}

TEST(SqlLiteral, FixedPointNumbers)
{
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

TEST(SqlLiteral, NumbersFollowTheGlobalFormats)
{
    resetGlobals();
    U_glo().G_QtyFormat = "0.000";
    U_glo().G_PriceFormat = "0.0000";
    U_glo().G_AmountFormat = "0";
    EXPECT_EQ(sqlQty(2.5).trimmed(), "2.500");
    EXPECT_EQ(sqlPrice(2.5).trimmed(), "2.5000");
    EXPECT_EQ(sqlAmount(2.5).trimmed(), "3");
    EXPECT_EQ(sqlAmount(2.5).size(), 18);
    resetGlobals();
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
    EXPECT_EQ(sqlValue(QVariant(0.1 + 0.2)), "0.3");
    EXPECT_EQ(sqlValue(QVariant(QString("a'b"))), "'a''b'");
    EXPECT_EQ(sqlValue(QVariant(QDate(2024, 1, 2))), "'2024-01-02'");
    EXPECT_EQ(sqlValue(QVariant(QByteArray("\x01\xab", 2))), "0x01AB");
}

} // namespace
