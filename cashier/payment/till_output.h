#pragma once
// The receipt, display and drawer steps of a sale and a hand-over, with the
// till's settings (login globals), through the receipts' routines.
#include "cashier/payment/bill_save.h"
#include "cashier/receipts/receipt_output.h"
#include "cashier/sale/sale_hooks.h"

namespace tovix::cashier {

// The receipt of a bill, just sold or printed again: its rows, S1..S7,
// number, date, terminal, cashier, member and points, with the till's
// templates and printer. Without a member card the points are left out, so
// the foot prints "累计积分:*****" and "本单积分:*".
TicketPrint billTicket(const TicketRequest &request);
// The request of a sale just stored: the screen's lines, the amounts the
// payment dialog ended with, the member's points after the sale and the bill's.
TicketRequest saleTicketRequest(const SaleBill &bill, const data::ClientDataSet &lines, double memberPoints,
                                double billPoints);
// The hand-over voucher as a receipt without rows.
TicketPrint voucherTicket(const QString &voucher);

void openTillDrawer();                        // not forced: only with the drawer switch on

} // namespace tovix::cashier
