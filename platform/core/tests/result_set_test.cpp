// Reading a result set's cells by column name: one rule for NULL, blanks,
// numbers and dates, whatever the cell holds.
#include "platform/core/result_set.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <cmath>

namespace {

using tovix::ColumnType;
using tovix::ResultSet;

TEST(ResultSetCells, ReadByNameWithOneRule)
{
    const QDateTime dst = tovix::wallClock({2026, 3, 29}, {2, 30});
    const struct {
        QVariant cell;
        const char *text;
        double number;
        bool null;
        QDateTime dateTime;
    } cases[] = {
        {QVariant(), "", 0, true, {}},
        {QVariant(QString()), "", 0, false, {}},                      // empty text is no NULL
        {QVariant(QStringLiteral("  ")), "", 0, false, {}},           // char padding only
        {QVariant(QStringLiteral(" A01  ")), " A01", 0, false, {}},   // leading blanks are data
        {QVariant(QStringLiteral("张三　")), "张三　", 0, false, {}}, // only ASCII blanks pad
        {QVariant(QStringLiteral(" 12.50 ")), " 12.50", 12.5, false, {}},
        {QVariant(QStringLiteral("12x")), "12x", 0, false, {}},
        {QVariant(qlonglong(7)), "7", 7, false, {}},
        {QVariant(2.25), "2.25", 2.25, false, {}},
        {QVariant(true), "1", 1, false, {}},
        {QVariant(false), "0", 0, false, {}},
        {QVariant(dst), "2026-03-29 02:30:00", 0, false, dst},
        {QVariant(QStringLiteral("2026-03-29 02:30:00")), "2026-03-29 02:30:00", 0, false, dst},
        {QVariant(QStringLiteral("2026-03-29")), "2026-03-29", 0, false, tovix::wallClock({2026, 3, 29})},
        {QVariant(QDate(2026, 3, 29)), "2026-03-29", 0, false, tovix::wallClock({2026, 3, 29})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell.toString().toStdString() + " / " + (c.cell.typeName() ? c.cell.typeName() : "NULL"));
        ResultSet rs;
        rs.columns = {{"ID", ColumnType::Integer}, {"Value", ColumnType::Text}};
        rs.rows = {{QVariant(qlonglong(1)), c.cell}};
        EXPECT_EQ(rs.text(0, "VALUE"), QString::fromUtf8(c.text)); // names without case
        EXPECT_EQ(rs.number(0, "value"), c.number);
        EXPECT_EQ(rs.isNull(0, "Value"), c.null);
        EXPECT_EQ(rs.dateTime(0, "value"), c.dateTime);
    }
}

TEST(ResultSetCells, MissingColumnOrRowReadsAsNull)
{
    ResultSet rs;
    rs.columns = {{"A", ColumnType::Text}};
    rs.rows = {{QVariant(QStringLiteral("x"))}};
    for (const auto &[row, column] : {std::pair<size_t, const char *>{0, "B"}, {1, "A"}, {99, "B"}}) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(rs.isNull(row, column));
        EXPECT_EQ(rs.text(row, column), "");
        EXPECT_EQ(rs.number(row, column), 0);
        EXPECT_FALSE(rs.dateTime(row, column).isValid());
    }
    EXPECT_EQ(rs.text(0, "a"), "x");
}

} // namespace
