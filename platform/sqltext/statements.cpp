#include "platform/sqltext/statements.h"

#include "platform/sqltext/sql_literal.h"

#include <QStringList>
#include <stdexcept>

namespace tovix::sqltext {

namespace {

const QString &checkedName(const QString &name)
{
    if (!isSqlIdentifier(name))
        throw std::invalid_argument("not an SQL name: " + name.toStdString());
    return name;
}

} // namespace

QString insertStatement(const QString &table, const std::vector<ColumnValue> &row)
{
    QStringList columns, values;
    for (const ColumnValue &c : row) {
        columns << checkedName(c.column);
        values << c.value;
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(checkedName(table), columns.join(u','), values.join(u','));
}

QString updateStatement(const QString &table, const std::vector<ColumnValue> &row, const ColumnValue &key)
{
    QStringList sets;
    for (const ColumnValue &c : row)
        sets << checkedName(c.column) + u'=' + c.value;
    return QStringLiteral("update %1 set %2 where %3=%4")
        .arg(checkedName(table), sets.join(u','), checkedName(key.column), key.value);
}

} // namespace tovix::sqltext
