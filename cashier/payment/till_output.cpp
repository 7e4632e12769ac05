#include "cashier/payment/till_output.h"

#include "platform/basekit/u_glo.h"
#include "platform/text/delphi_format.h"

namespace tovix::cashier {

namespace {

TicketPrint withPrinter()
{
    const auto &g = basekit::U_glo();
    TicketPrint t;
    t.port = g.printmode;
    t.width = g.gprintsize;
    t.withDriver = g.printdrv;
    t.memberPoints = t.billPoints = QStringLiteral("0");
    return t;
}

} // namespace

TicketPrint billTicket(const TicketRequest &r)
{
    const auto &g = basekit::U_glo();
    TicketPrint t = withPrinter();
    if (r.lines)
        t.lines = ticketLinesOf(const_cast<data::ClientDataSet &>(*r.lines));
    else if (r.lineRows)
        t.lines = ticketLinesOf(*r.lineRows);
    const Payment &p = r.payment;
    t.due = text::floatToStr(p.due);
    t.writeOff = text::floatToStr(p.writeOff);
    t.coupon = text::floatToStr(p.coupon);
    t.storedValue = text::floatToStr(p.storedValue);
    t.bankCard = text::floatToStr(p.bankCard);
    t.cash = text::floatToStr(p.cash);
    t.change = text::floatToStr(p.change);
    t.head = g.POSTOP;
    t.line = g.POSDE;
    t.foot = g.POSEND;
    t.billNumber = r.billNumber;
    t.timeText = r.time;
    t.terminal = r.terminalId;
    t.cashier = r.userId;
    t.showOnly = r.showOnly;
    t.memberCard = r.memberCard;
    t.memberPoints.clear();
    t.billPoints.clear();
    if (!r.memberCard.isEmpty()) {
        t.memberPoints = text::floatToStr(r.memberPoints);
        t.billPoints = text::floatToStr(r.billPoints);
    }
    return t;
}

TicketRequest saleTicketRequest(const SaleBill &bill, const data::ClientDataSet &lines, double memberPoints,
                                double billPoints)
{
    TicketRequest r;
    r.lines = &lines;
    r.payment = bill.pay;
    r.billNumber = bill.billNumber;
    r.time = bill.billDate;
    r.terminalId = bill.terminalId;
    r.userId = bill.userId;
    r.memberCard = bill.memberCard;
    r.memberPoints = memberPoints;
    r.billPoints = billPoints;
    return r;
}

TicketPrint voucherTicket(const QString &voucher)
{
    TicketPrint t = withPrinter();
    t.due = voucher;
    t.writeOff = t.coupon = t.storedValue = t.bankCard = t.cash = t.change = QStringLiteral("0");
    t.billNumber = t.timeText = t.terminal = t.cashier = QStringLiteral("0");
    return t;
}

void openTillDrawer()
{
    const auto &g = basekit::U_glo();
    OpenCashDrawer(g.printmode, g.gsmode, g.gcmdmoneybox, g.gmoneybox, false);
}


} // namespace tovix::cashier
