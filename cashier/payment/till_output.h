#pragma once
// The receipt, display and drawer steps of a sale and a hand-over, with the
// till's settings (login globals), through the receipts' routines.
#include "cashier/payment/bill_save.h"
#include "cashier/receipts/receipt_output.h"

namespace tovix::cashier {

// The receipt of a stored sale: its rows, S1..S7 trimmed, templates, number,
// date, terminal, cashier, member and points.
TicketPrint saleTicket(const std::vector<TicketLine> &lines, const SaleBill &bill, double memberPoints,
                       double billPoints);
// The hand-over voucher as a receipt without rows.
TicketPrint voucherTicket(const QString &voucher);

void openTillDrawer();                        // not forced: only with the drawer switch on

} // namespace tovix::cashier
