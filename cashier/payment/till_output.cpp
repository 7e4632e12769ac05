#include "cashier/payment/till_output.h"

#include "platform/basekit/u_glo.h"
#include "platform/text/delphi_format.h"

namespace tovix::cashier {

namespace {

QString zeroText(const QString &s)
{
    return s.isEmpty() ? QStringLiteral("0") : s;
}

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

TicketPrint saleTicket(const std::vector<TicketLine> &lines, const SaleBill &bill, double memberPoints,
                       double billPoints)
{
    const auto &g = basekit::U_glo();
    TicketPrint t = withPrinter();
    t.lines = lines;
    QString *amounts[] = {&t.due, &t.writeOff, &t.coupon, &t.storedValue, &t.bankCard, &t.cash, &t.change};
    for (int i = 0; i < 7; ++i)
        *amounts[i] = zeroText(bill.pay[size_t(i)].trimmed());
    t.head = g.POSTOP;
    t.line = g.POSDE;
    t.foot = g.POSEND;
    t.billNumber = bill.billNumber;
    t.timeText = bill.billDate;
    t.terminal = bill.terminalId;
    t.cashier = g.G_UserId;
    t.memberCard = bill.memberCard;
    t.memberPoints = QString::number(memberPoints);
    t.billPoints = QString::number(billPoints);
    return t;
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
