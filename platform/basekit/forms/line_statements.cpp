#include "platform/basekit/forms/line_statements.h"

#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"

namespace tovix::basekit {

using tovix::sqltext::ColumnValue;

namespace {

QString number(const QString &text, bool quoted) { return quoted ? QuotedStr(text) : text; }

QString literal(const tovix::data::ClientDataSet &line, const LineColumn &c)
{
    if (c.value == LineValue::Zero)
        return number(QStringLiteral("0"), c.quoted);
    const tovix::data::Field &f = *line.fieldByName(QString::fromLatin1(*c.field ? c.field : c.column));
    switch (c.value) {
    case LineValue::Text:
        return QuotedStr(f.asString());
    case LineValue::Quantity:
        return number(sqlQty(f.asFloat()), c.quoted);
    case LineValue::Price:
        return number(sqlPrice(f.asFloat()), c.quoted);
    case LineValue::Amount:
        return number(sqlAmount(f.asFloat()), c.quoted);
    case LineValue::Date:
        return f.isNull() ? QStringLiteral("NULL") : sqlDate(f.asDateTime().date());
    case LineValue::Stored:
    case LineValue::Zero:
        break;
    }
    return sqlValue(f.value());
}

} // namespace

std::vector<ColumnValue> lineValues(const tovix::data::ClientDataSet &line, const std::vector<LineColumn> &columns)
{
    std::vector<ColumnValue> out;
    out.reserve(columns.size());
    for (const LineColumn &c : columns)
        out.push_back({QString::fromLatin1(c.column), literal(line, c)});
    return out;
}

QString insertLines(const QString &table, const std::vector<ColumnValue> &head, tovix::data::ClientDataSet &lines,
                    const std::vector<LineColumn> &columns)
{
    QString sql;
    for (lines.first(); !lines.eof(); lines.next()) {
        std::vector<ColumnValue> row = head;
        const std::vector<ColumnValue> values = lineValues(lines, columns);
        row.insert(row.end(), values.begin(), values.end());
        sql += tovix::sqltext::insertStatement(table, row) + u';';
    }
    return sql;
}

} // namespace tovix::basekit
