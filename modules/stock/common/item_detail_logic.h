#pragma once
// The item's movement detail without a window: the warehouse range by caller,
// where the current stock comes from, the SYS_ZM call of one item.
#include <QDate>
#include <QString>

namespace tovix::stock {

// The warehouse range (the row's warehouse for the stock query "256" and the
// balance check "242", the Initck range otherwise).
struct WarehouseRange {
    QString from, to;
};
WarehouseRange detailWarehouses(const QString &caller, const QString &rowWarehouse, const WarehouseRange &kept);
// Whether the current stock is the row's kc ("242") rather than the
// caller's last field.
bool stockFromKc(const QString &caller);
// "EXEC SYS_ZM @param=1,…" for one item (from not after to).
QString itemDetailQuery(const QDate &from, const QDate &to, const WarehouseRange &ck, const QString &item,
                        bool checkCk, const QString &userId);
// "(N天)" of a date pair.
QString dayCountText(const QDate &from, const QDate &to);

} // namespace tovix::stock
