#include "cashier/payment/screen_bill.h"

#include "platform/basekit/u_glo.h"

namespace tovix::cashier {

SaleBill saleBillOf(SaleLogic &sale)
{
    TillState &till = sale.till();
    data::ClientDataSet &ds = sale.bill();
    SaleBill b;
    b.billNumber = sale.labels.BillNumber;
    b.warehouseId = till.WarehouseId;
    b.terminalId = till.TerminalId;
    b.userId = basekit::U_glo().G_UserId;
    b.memberCard = sale.labels.MemberCard;
    b.salesman = sale.labels.Salesman;
    b.billDate = sale.labels.BillDate;
    b.total = AmountOf(sale.labels.Total);
    const int at = ds.recNo();
    b.currentLine = at - 1;
    const auto f = [&ds](const char *name) { return ds.fieldByName(QString::fromLatin1(name)); };
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        SaleLine l;
        l.wlId = f("WL_ID")->asString();
        l.tm = f("TM")->asString();
        l.adw = int(f("ADW")->asInteger());
        l.sl = f("SL")->asFloat();
        l.dj = f("DJ")->asFloat();
        l.odj = f("ODJ")->asFloat();
        l.money = f("MONEY")->asFloat();
        l.zk = f("ZK")->asFloat();
        l.i = int(f("I")->asInteger());
        b.lines.push_back(l);
    }
    if (at > 0)
        ds.setRecNo(at);
    ds.enableControls();
    return b;
}

SaleContext saleContext()
{
    const auto &g = basekit::U_glo();
    SaleContext c;
    c.online = !g.ftj;
    c.pointsRate = g.G_VIPF;
    c.countA = g.FcountA;
    c.countB = g.FcountB;
    return c;
}

} // namespace tovix::cashier
