#include "platform/basekit/warehouse_rights.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::basekit {

QString warehouseRightInsert(const WarehouseRight &right)
{
    if (!right.read && !right.write)
        return {};
    return QStringLiteral("insert into SYS_USER_CK values(%1,%2,%3);")
        .arg(QuotedStr(right.userId), QuotedStr(right.warehouse), sqlInt(right.write ? 1 : 0));
}

} // namespace tovix::basekit
