#pragma once
// The pieces of text the summary and detail statements share.
#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"

#include <QDate>
#include <QString>

namespace tovix::trade::reporttext {

// The warehouses that count: the user's, or all.
inline QString warehouseTable(bool userWarehousesOnly, const QString &userId)
{
    return userWarehousesOnly
               ? "SELECT CK_ID INTO #TCK  FROM sys_USER_CK WHERE (user_id=" + tovix::basekit::QuotedStr(userId) + ");"
               : QStringLiteral("SELECT CK_ID INTO #TCK  FROM D1007;");
}

} // namespace tovix::trade::reporttext
