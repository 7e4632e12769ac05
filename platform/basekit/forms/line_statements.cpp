#include "platform/basekit/forms/line_statements.h"

#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"

namespace tovix::basekit {

using tovix::sqltext::ColumnValue;

namespace {

QString literal(const tovix::data::Field &f, LineValue kind)
{
    switch (kind) {
    case LineValue::Text:
        return QuotedStr(f.asString());
    case LineValue::Quantity:
        return sqlQty(f.asFloat());
    case LineValue::Price:
        return sqlPrice(f.asFloat());
    case LineValue::Amount:
        return sqlAmount(f.asFloat());
    case LineValue::Stored:
        break;
    }
    return sqlValue(f.value());
}

} // namespace

QString insertLines(const QString &table, const std::vector<ColumnValue> &head, tovix::data::ClientDataSet &lines,
                    const std::vector<LineColumn> &columns)
{
    QString sql;
    for (lines.first(); !lines.eof(); lines.next()) {
        std::vector<ColumnValue> row = head;
        for (const LineColumn &c : columns) {
            const QString field = QString::fromLatin1(*c.field ? c.field : c.column);
            row.push_back({QString::fromLatin1(c.column), literal(*lines.fieldByName(field), c.value)});
        }
        sql += tovix::sqltext::insertStatement(table, row) + u';';
    }
    return sql;
}

} // namespace tovix::basekit
