#pragma once
// The kinds of code a lookup edit holds (its CheckParam1): table, key column
// and name column, for CheckId and GetId.
#include <QString>
#include <optional>

namespace tovix::basekit {

struct LookupKind {
    QString table;     // table or view
    QString keyField;  // code column
    QString nameField; // name column
    QString where;     // fixed condition ("" when none), without "where"
};

// The kind of a CheckParam1 value; none for an unknown value. Warehouse kinds
// 10071 (may write) and 10072 (may read) go through the user's warehouses
// (VIEW_CK) while warehouse rights (G_CHKCK) are on.
std::optional<LookupKind> lookupKind(int checkParam1);

// "SELECT name FROM table WHERE key='code' [and fixed condition]".
QString lookupNameSql(const LookupKind &kind, const QString &code);
// "SELECT key, name FROM table [WHERE fixed condition] ORDER BY key".
QString lookupListSql(const LookupKind &kind);

} // namespace tovix::basekit
