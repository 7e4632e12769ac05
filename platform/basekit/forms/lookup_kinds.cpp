#include "platform/basekit/forms/lookup_kinds.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"

namespace tovix::basekit {

std::optional<LookupKind> lookupKind(int p)
{
    switch (p) {
    case 504:
        return LookupKind{"D1003", "DW_ID", "DW_NAME", {}};
    case 1002:
        return LookupKind{"D1002", "ADDR_ID", "ADDR_NAME", {}};
    case 1004:
        return LookupKind{"D1004", "CLASS_ID", "CLASS_NAME", {}};
    case 1007:
        return LookupKind{"D1007", "CK_ID", "CK_NAME", {}};
    case 10071:
    case 10072:
        if (U_glo().G_CHKCK) {
            QString w = "(user_id=" + QuotedStr(U_glo().G_UserId) + ")";
            if (p == 10071)
                w += " and (w=1)";
            return LookupKind{"VIEW_CK", "CK_ID", "CK_NAME", w};
        }
        return LookupKind{"D1007", "CK_ID", "CK_NAME", {}};
    case 1008:
        return LookupKind{"D1008", "BM_ID", "BM_NAME", {}};
    case 1010:
        return LookupKind{"D1010", "JY_ID", "JY_NAME", {}};
    case 10101:
        return LookupKind{"D1010", "JY_ID", "JY_NAME", "(JY_ID<>'0')"};
    case 1011:
        return LookupKind{"D1011", "SEND_ID", "SEND_NAME", {}};
    case 1012:
        return LookupKind{"D1012", "FF_ID", "FF_NAME", {}};
    case 1101:
        return LookupKind{"D1101", "YW_ID", "YW_NAME", {}};
    case 1102:
    case 11020:
        return LookupKind{"D1102", "KH_GYS_ID", "KG_NAME", {}};
    case 1103:
    case 11030:
        return LookupKind{"D1103", "KH_GYS_ID", "KG_NAME", {}};
    case 9001:
        return LookupKind{"sys_MODUL", "MOD_ID", "CHS_NAME", {}};
    default:
        return std::nullopt;
    }
}

QString lookupNameSql(const LookupKind &k, const QString &code)
{
    QString sql = "SELECT " + k.nameField + " FROM " + k.table + " WHERE (" + k.keyField + "=" +
                  QuotedStr(code) + ")";
    if (!k.where.isEmpty())
        sql += " and " + k.where;
    return sql;
}

QString lookupListSql(const LookupKind &k)
{
    QString sql = "SELECT " + k.keyField + "," + k.nameField + " FROM " + k.table;
    if (!k.where.isEmpty())
        sql += " WHERE " + k.where;
    return sql + " ORDER BY " + k.keyField;
}

} // namespace tovix::basekit
