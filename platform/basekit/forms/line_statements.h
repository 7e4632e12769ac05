#pragma once
// The insert of a data set's lines under a fixed head: per line one insert
// that names each column once, beside its value, and repeats the head's
// columns (the document's number). Numbers follow the login's formats.
#include "platform/sqltext/statements.h"

#include <QString>
#include <vector>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::basekit {

enum class LineValue {
    Text,     // quoted text
    Stored,   // the value as stored (sqlValue: NULL, numbers, dates, text)
    Quantity, // sqlQty
    Price,    // sqlPrice
    Amount,   // sqlAmount
    Zero,     // 0, whatever the line holds (a column the grid does not carry)
    Date,     // sqlDate of the day: 'YYYY-MM-DD', NULL when empty
};

struct LineColumn {
    const char *column = "";
    const char *field = ""; // the line's field ("": the column's name)
    LineValue value = LineValue::Stored;
    // A quantity, price or amount written between quotes ('2.500').
    bool quoted = false;
};

// The current line's values of the columns, in order.
std::vector<tovix::sqltext::ColumnValue> lineValues(const tovix::data::ClientDataSet &line,
                                                   const std::vector<LineColumn> &columns);

// "insert into T (head..., columns...) values (...);" for every line, in
// order; the cursor ends after the last line. "" without lines.
QString insertLines(const QString &table, const std::vector<tovix::sqltext::ColumnValue> &head,
                    tovix::data::ClientDataSet &lines, const std::vector<LineColumn> &columns);

} // namespace tovix::basekit
