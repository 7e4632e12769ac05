#include "modules/base/common/register_guards.h"

#include <QHash>

namespace tovix::base {

namespace {

QString documentName(const QString &table)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("D712"), QStringLiteral("POS销售单")},   {QStringLiteral("D713"), QStringLiteral("POS日结单")},
        {QStringLiteral("D8100"), QStringLiteral("销售报价单")}, {QStringLiteral("D8101"), QStringLiteral("销售订单")},
        {QStringLiteral("D8102"), QStringLiteral("销售单")},     {QStringLiteral("D8103"), QStringLiteral("销售退货单")},
        {QStringLiteral("D8201"), QStringLiteral("采购订单")},   {QStringLiteral("D8202"), QStringLiteral("采购收货单")},
        {QStringLiteral("D8203"), QStringLiteral("采购退货单")}, {QStringLiteral("D8300"), QStringLiteral("盘点录入单")},
        {QStringLiteral("D8301"), QStringLiteral("盘点单")},     {QStringLiteral("D8302"), QStringLiteral("报废单")},
        {QStringLiteral("D8303"), QStringLiteral("调拨单")},     {QStringLiteral("D8304"), QStringLiteral("组装单")},
        {QStringLiteral("D8305"), QStringLiteral("拆分单")},     {QStringLiteral("D8401"), QStringLiteral("领料单")},
        {QStringLiteral("D8402"), QStringLiteral("退料单")},     {QStringLiteral("D8403"), QStringLiteral("商品入仓单")},
        {QStringLiteral("D631"), QStringLiteral("收款单")},      {QStringLiteral("D641"), QStringLiteral("付款单")},
    };
    return names.value(table, QStringLiteral("业务单据"));
}

} // namespace

DeleteGuard usedBy(const char *table, const char *column, const QString &user)
{
    return {.table = QLatin1String(table), .column = QLatin1String(column),
            .what = QStringLiteral("已被") + user + QStringLiteral("使用")};
}

DeleteGuard hasChildren(const char *table, const char *parentColumn, const QString &children)
{
    return {.table = QLatin1String(table), .column = QLatin1String(parentColumn),
            .what = QStringLiteral("有") + children};
}

std::vector<DeleteGuard> documentsUsing(const char *column, std::initializer_list<const char *> tables,
                                        std::vector<DeleteGuard> others)
{
    std::vector<DeleteGuard> guards = std::move(others);
    for (const char *t : tables)
        guards.push_back(usedBy(t, column, documentName(QLatin1String(t))));
    return guards;
}

} // namespace tovix::base
