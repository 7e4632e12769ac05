/*
 * Builds fixed descriptions of the lookup tables, derives narrowed copies that carry their own
 * kind numbers, and turns a CheckParam1 value into a LookupKind (table, key column, name column,
 * fixed condition) for the two SQL builders at the end. Each record function returns a reference
 * to a function-local static, so every call yields the same object at the same address;
 * partnersOnly depends on that address identity. lookupKind first scans the table records for a
 * matching kind, then handles the narrowed kinds in a switch. The warehouse kinds read the user's
 * rights from U_glo on every call.
 */
#include "platform/basekit/forms/lookup_kinds.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"

namespace tovix::basekit {

namespace records {

// Each expansion defines a function that builds its record once, on first call, from designated
// initializers; fields left unnamed keep RecordDescription's defaults.
#define TOVIX_RECORD(fn, ...)                                                                                          \
    const RecordDescription &fn()                                                                                      \
    {                                                                                                                  \
        static const RecordDescription r{__VA_ARGS__};                                                                 \
        return r;                                                                                                      \
    }

// units and itemUnits name the same table and columns but are separate objects with separate
// addresses; items and itemUnits give no lookupKind and are not in lookupKind's scan list.
TOVIX_RECORD(units, .table = "D1003", .key = "DW_ID", .name = "DW_NAME", .lookupKind = 504, .pinyin = "PYM")
TOVIX_RECORD(regions, .table = "D1002", .key = "ADDR_ID", .name = "ADDR_NAME", .lookupKind = 1002)
TOVIX_RECORD(categories, .table = "D1004", .key = "CLASS_ID", .name = "CLASS_NAME", .lookupKind = 1004,
             .pinyin = "PYM")
TOVIX_RECORD(warehouses, .table = "D1007", .key = "CK_ID", .name = "CK_NAME", .lookupKind = 1007, .pinyin = "PYM",
             .dialog = LookupDialog::Warehouses)
TOVIX_RECORD(departments, .table = "D1008", .key = "BM_ID", .name = "BM_NAME", .lookupKind = 1008,
             .pinyin = "PYM", .dialog = LookupDialog::Departments)
TOVIX_RECORD(accounts, .table = "D1010", .key = "JY_ID", .name = "JY_NAME", .lookupKind = 1010, .pinyin = "PYM",
             .dialog = LookupDialog::Accounts)
TOVIX_RECORD(deliveryMethods, .table = "D1011", .key = "SEND_ID", .name = "SEND_NAME", .lookupKind = 1011,
             .pinyin = "PYM", .dialog = LookupDialog::DeliveryMethods)
TOVIX_RECORD(paymentMethods, .table = "D1012", .key = "FF_ID", .name = "FF_NAME", .lookupKind = 1012,
             .pinyin = "PYM", .dialog = LookupDialog::PaymentMethods)
TOVIX_RECORD(staff, .table = "D1101", .key = "YW_ID", .name = "YW_NAME", .lookupKind = 1101, .pinyin = "PYM",
             .dialog = LookupDialog::Staff)
TOVIX_RECORD(customers, .table = "D1102", .key = "KH_GYS_ID", .name = "KG_NAME", .lookupKind = 1102, .pinyin = "PYM",
             .dialog = LookupDialog::Partners)
TOVIX_RECORD(suppliers, .table = "D1103", .key = "KH_GYS_ID", .name = "KG_NAME", .lookupKind = 1103, .pinyin = "PYM",
             .dialog = LookupDialog::Partners)
TOVIX_RECORD(modules, .table = "sys_MODUL", .key = "MOD_ID", .name = "CHS_NAME", .lookupKind = 9001)
TOVIX_RECORD(users, .table = "SYS_USER", .key = "USER_ID", .name = "USER_NAME", .lookupKind = 9011)
TOVIX_RECORD(items, .table = "D1801", .key = "WL_ID", .name = "WL_NAME", .dialog = LookupDialog::Items)
TOVIX_RECORD(itemUnits, .table = "D1003", .key = "DW_ID", .name = "DW_NAME", .dialog = LookupDialog::Units)

#undef TOVIX_RECORD

namespace {

// Copies the whole record and replaces only the kind, so table, columns, pinyin and dialog stay
// the source's; for example writableWarehouses is warehouses with kind 10071.
RecordDescription narrowed(const RecordDescription &table, int kind)
{
    RecordDescription r = table;
    r.lookupKind = kind;
    return r;
}

} // namespace

// Like TOVIX_RECORD, but the static is a narrowed copy of another record function's result, which
// is itself built first if it has not been yet.
#define TOVIX_NARROWED(fn, table, kind)                                                                                \
    const RecordDescription &fn()                                                                                      \
    {                                                                                                                  \
        static const RecordDescription r = narrowed(table(), kind);                                                    \
        return r;                                                                                                      \
    }

// These five are not in lookupKind's scan list: their kinds are answered by its switch, which
// builds the condition there and ignores the record's where.
TOVIX_NARROWED(writableWarehouses, warehouses, kWritableWarehouses)
TOVIX_NARROWED(readableWarehouses, warehouses, kReadableWarehouses)
TOVIX_NARROWED(accountsButTheSystems, accounts, kAccountsButTheSystems)
TOVIX_NARROWED(customersOnly, customers, kCustomersOnly)
TOVIX_NARROWED(suppliersOnly, suppliers, kSuppliersOnly)

#undef TOVIX_NARROWED

const RecordDescription &partnersOnly(const RecordDescription &partners)
{
    // Compares addresses, not contents: only the very objects from customers() and suppliers() are
    // swapped, and a narrowed record or an equal copy comes back unchanged.
    if (&partners == &customers())
        return customersOnly();
    if (&partners == &suppliers())
        return suppliersOnly();
    return partners;
}


} // namespace records

namespace {

// The record's fields are converted as Latin-1 and paired with the condition the caller passes,
// not necessarily the record's own.
LookupKind kindOf(const RecordDescription &r, const QString &where)
{
    return {QString::fromLatin1(r.table), QString::fromLatin1(r.key), QString::fromLatin1(r.name), where};
}

} // namespace

std::optional<LookupKind> lookupKind(int p)
{
    using namespace records;
    // The first record whose kind equals p wins; the kinds listed here are all distinct, and these
    // records carry their own where.
    for (const RecordDescription *r : {&units(), &regions(), &categories(), &warehouses(), &departments(),
                                       &accounts(), &deliveryMethods(), &paymentMethods(), &staff(), &customers(),
                                       &suppliers(), &modules(), &users()})
        if (r->lookupKind == p)
            return kindOf(*r, r->where);
    switch (p) {
    case kWritableWarehouses:
    case kReadableWarehouses:
        // With warehouse rights on, the query goes to VIEW_CK filtered on the quoted current user
        // id. The writable kind adds " and (w=1)", giving "(user_id=...) and (w=1)"; the readable
        // kind keeps only the user filter.
        if (U_glo().G_CHKCK) {
            QString w = "(user_id=" + QuotedStr(U_glo().G_UserId) + ")";
            if (p == kWritableWarehouses)
                w += " and (w=1)";
            // The view is queried with the warehouse record's key and name columns, CK_ID and
            // CK_NAME.
            return LookupKind{"VIEW_CK", warehouses().key, warehouses().name, w};
        }
        // Without rights, both warehouse kinds fall back to the whole D1007 table with no
        // condition.
        return kindOf(warehouses(), {});
    case kAccountsButTheSystems:
        // Leaves out the account whose code is '0'.
        return kindOf(accounts(), QStringLiteral("(JY_ID<>'0')"));
    case kCustomersOnly:
        // Same table as kind 1102, but with an empty condition instead of the record's where.
        return kindOf(customers(), {});
    case kSuppliersOnly:
        return kindOf(suppliers(), {});
    default:
        // Any other value, including 0 and negatives, gives no kind.
        return std::nullopt;
    }
}

// For {D1007, CK_ID, CK_NAME, ""} and code "01" this gives SELECT CK_NAME FROM D1007 WHERE
// (CK_ID=…) with the QuotedStr form of "01". A fixed condition is joined with "and" and no added
// parentheses, so it must carry its own, as every condition built above does.
QString lookupNameSql(const LookupKind &k, const QString &code)
{
    QString sql = "SELECT " + k.nameField + " FROM " + k.table + " WHERE (" + k.keyField + "=" +
                  QuotedStr(code) + ")";
    if (!k.where.isEmpty())
        sql += " and " + k.where;
    return sql;
}

// WHERE is added only for a non-empty condition; rows come back in the database's ordering of the
// key column.
QString lookupListSql(const LookupKind &k)
{
    QString sql = "SELECT " + k.keyField + "," + k.nameField + " FROM " + k.table;
    if (!k.where.isEmpty())
        sql += " WHERE " + k.where;
    return sql + " ORDER BY " + k.keyField;
}

} // namespace tovix::basekit
