#pragma once
// The tables lookup edits look codes up in, as record descriptions (table,
// key and name column, the CheckParam1 value of their edits), and the kinds
// of code a lookup edit holds, for CheckId and GetId.
#include "platform/basekit/forms/record_description.h"

#include <QString>
#include <optional>

namespace tovix::basekit {

namespace records {
const RecordDescription &units();           // D1003
const RecordDescription &regions();         // D1002
const RecordDescription &categories();      // D1004
const RecordDescription &warehouses();      // D1007
const RecordDescription &departments();     // D1008
const RecordDescription &accounts();        // D1010, cash and bank accounts
const RecordDescription &deliveryMethods(); // D1011
const RecordDescription &paymentMethods();  // D1012
const RecordDescription &staff();           // D1101
const RecordDescription &customers();       // D1102
const RecordDescription &suppliers();       // D1103
const RecordDescription &modules();         // sys_MODUL
const RecordDescription &users();           // SYS_USER
// An item code, and the unit of an item, picked from their dialogs (the
// items a warehouse stocks, the units of an item): no kind of their own, so
// a code is checked where its line or head is, not on leaving the edit.
const RecordDescription &items();     // D1801
const RecordDescription &itemUnits(); // D1003, as an item is stocked in it

// Narrowed lookups over a table: its record with a kind of its own.
const RecordDescription &writableWarehouses();    // the warehouses the user may write
const RecordDescription &readableWarehouses();    // the warehouses the user may read
const RecordDescription &accountsButTheSystems(); // cash and bank accounts but the system's own
const RecordDescription &customersOnly();         // every customer
const RecordDescription &suppliersOnly();         // every supplier
// The narrowed record of partners (customers or suppliers): every one of
// them; any other record as it is.
const RecordDescription &partnersOnly(const RecordDescription &partners);
} // namespace records

struct LookupKind {
    QString table;     // table or view
    QString keyField;  // code column
    QString nameField; // name column
    QString where;     // fixed condition ("" when none), without "where"
};

// The narrowed kinds of lookup edits (CheckParam1 values of no table's own).
inline constexpr int kWritableWarehouses = 10071;
inline constexpr int kReadableWarehouses = 10072;
inline constexpr int kAccountsButTheSystems = 10101;
inline constexpr int kCustomersOnly = 11020;
inline constexpr int kSuppliersOnly = 11030;

// The kind of a CheckParam1 value: a table's lookupKind, or one of the
// narrowed kinds (warehouses the user may write 10071 or read 10072, through
// VIEW_CK while warehouse rights (G_CHKCK) are on; accounts but the system's
// own 10101; customers 11020 and suppliers 11030); none for an unknown value.
std::optional<LookupKind> lookupKind(int checkParam1);

// "SELECT name FROM table WHERE key='code' [and fixed condition]".
QString lookupNameSql(const LookupKind &kind, const QString &code);
// "SELECT key, name FROM table [WHERE fixed condition] ORDER BY key".
QString lookupListSql(const LookupKind &kind);

} // namespace tovix::basekit
