#pragma once
// Statements for one record, each column named once beside its value. The
// values are SQL text made by the helpers of sql_literal.h (QuotedStr,
// sqlFixed, sqlDate, ...) or an expression the statement computes
// ("GETDATE()"); the names are checked with isSqlIdentifier.
#include <QString>

#include <initializer_list>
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
// "update T set a=x where k1=v1 and k2=v2": a key of several columns.
QString updateStatement(const QString &table, const std::vector<ColumnValue> &row,
                        std::initializer_list<ColumnValue> key);
// "insert into T (a,b) select x,y <source>": one row for each row of the
// source ("from d1007 where ..."), whose columns the values may name; with
// top above 0 "select top n", the first n rows only.
QString insertSelectStatement(const QString &table, const std::vector<ColumnValue> &row, const QString &source,
                              int top = 0);
// "RAISERROR('%-s',16,1,message)": the message is RAISERROR's argument, never
// its format, so a % in it is shown as it stands. The message is SQL text: a
// quoted text or a variable. (%-s is a plain %s that a key template, which
// fills every %s with its key, leaves alone.)
QString raiseErrorStatement(const QString &message);

} // namespace tovix::sqltext
