#pragma once
// The transfer's own steps, as plain functions: the check of its two
// warehouses and the edit's batch around the arrival check.
#include <QString>

namespace tovix::stock {

// "调出仓和调入仓不能相同!".
QString sameWarehousesText();

// Whether the sending and receiving warehouses are the same: compared
// trimmed and in upper case; two empty codes count as the same.
bool sameWarehouses(const QString &sending, const QString &receiving);

// "该调拨单已确认收货,不能修改!".
QString receivedTransferText();

// An edit's batch: refused first with receivedTransferText, nothing
// written, when the transfer is confirmed as received (y 1); otherwise it
// keeps what was received: each line's item and SL_Y kept in a table
// variable before the batch, written back after it to the line of the same
// item (a line the edit removes loses its quantity).
QString transferEditBatch(const QString &number, const QString &batch);

} // namespace tovix::stock
