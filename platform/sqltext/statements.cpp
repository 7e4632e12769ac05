/*
 * Assembles insert, update, insert-select and RAISERROR statements from column/value pairs. Every
 * table and column name passes checkedName, which throws std::invalid_argument before any text is
 * returned. Values and the source clause are inserted as given. Multi-argument QString::arg fills
 * its placeholders in one pass, so a % marker inside a value is never substituted again.
 */
#include "platform/sqltext/statements.h"

#include "platform/sqltext/sql_literal.h"

#include <QStringList>
#include <stdexcept>

namespace tovix::sqltext {

namespace {

// Returns the name itself, so it can be used inline while the lists are built.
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
    return updateStatement(table, row, std::initializer_list<ColumnValue>{key});
}

QString updateStatement(const QString &table, const std::vector<ColumnValue> &row,
                        std::initializer_list<ColumnValue> key)
{
    QStringList sets, keys;
    for (const ColumnValue &c : row)
        sets << checkedName(c.column) + u'=' + c.value;
    for (const ColumnValue &k : key)
        keys << checkedName(k.column) + u'=' + k.value;
    // An update with no key would change every row of the table, so it is refused.
    if (keys.isEmpty())
        throw std::invalid_argument("an update without a key");
    return QStringLiteral("update %1 set %2 where %3")
        .arg(checkedName(table), sets.join(u','), keys.join(QStringLiteral(" and ")));
}

QString insertSelectStatement(const QString &table, const std::vector<ColumnValue> &row, const QString &source,
                              int top)
{
    QStringList columns, values;
    for (const ColumnValue &c : row) {
        columns << checkedName(c.column);
        values << c.value;
    }
    // A top of 0 or less means no limit.
    const QString select = top > 0 ? QStringLiteral("select top %1 ").arg(top) : QStringLiteral("select ");
    return QStringLiteral("insert into %1 (%2) %3%4 %5")
        .arg(checkedName(table), columns.join(u','), select, values.join(u','), source);
}

QString raiseErrorStatement(const QString &message)
{
    // The message is concatenated, not filled in by arg, so it is taken exactly as written.
    return QStringLiteral("RAISERROR('%-s',16,1,") + message + u')';
}

} // namespace tovix::sqltext
