#pragma once
// Statements for one record, each column named once beside its value. The
// values are SQL text made by the helpers of sql_literal.h (QuotedStr,
// sqlFixed, sqlDate, ...) or an expression the statement computes
// ("GETDATE()"); the names are checked with isSqlIdentifier.
#include <QString>

#include <vector>

namespace tovix::sqltext {

struct ColumnValue {
    QString column;
    QString value; // SQL text of the value
};

// "insert into T (a,b) values (x,y)".
QString insertStatement(const QString &table, const std::vector<ColumnValue> &row);
// "update T set a=x,b=y where k=v" (key: the key column and its value).
QString updateStatement(const QString &table, const std::vector<ColumnValue> &row, const ColumnValue &key);

} // namespace tovix::sqltext
