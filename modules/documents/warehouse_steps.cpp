#include "modules/documents/warehouse_steps.h"

#include "platform/basekit/sql_literal.h"

namespace tovix::documents {

using namespace tovix::basekit;

QString joinedCondition(const QString &held, const QString &added)
{
    if (held.trimmed().isEmpty())
        return added;
    if (added.trimmed().isEmpty())
        return held;
    return held + QStringLiteral(" and ") + added;
}

BodyParams warehouseBody(const DocumentDescriptor &d, bool costRight, bool userWarehouses, const QString &userId,
                         const QString &held)
{
    BodyParams b = d.body;
    const WarehouseVariant &w = d.warehouse;
    b.headQuery.replace(kUserWarehouses, userWarehouses ? w.userWarehouseJoin.arg(QuotedStr(userId)) : QString());
    b.lineQuery.replace(kCostColumns, costRight || w.costForAll ? w.costColumns
                                                                : QStringLiteral("0.00 as DJ,0.00 as MONEY,"));
    b.condition = joinedCondition(held, w.kindCondition);
    return b;
}

bool approvalColumnShown(const ListColumnDescription &c, bool approvalInUse)
{
    const QString title = QString::fromUtf8(c.title);
    return approvalInUse || (title != QStringLiteral("审批") && title != QStringLiteral("审批日期"));
}

unsigned warehouseRowColour(int state, bool approvalInUse) { return approvalInUse && state == 0 ? 0xFFFF80 : 0; }

void addWarehouseInsert(const DocumentDescriptor &d, HeadSave &head, const QString &newState)
{
    if (!d.warehouse.kind.isEmpty())
        head.insertOnly.push_back({QStringLiteral("C"), sqlInt(d.warehouse.kind.toInt())});
    head.insertOnly.push_back({QStringLiteral("T"), QuotedStr(newState)});
}

QString quotedQty(double v) { return QuotedStr(sqlQty(v)); }
QString quotedPrice(double v) { return QuotedStr(sqlPrice(v)); }
QString quotedAmount(double v) { return QuotedStr(sqlAmount(v)); }

} // namespace tovix::documents
