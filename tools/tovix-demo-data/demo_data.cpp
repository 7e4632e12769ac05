#include "tools/tovix-demo-data/demo_data.h"

#include "tools/tovix-demo-data/demo_support.h"
#include "tools/tovix-demo-data/finance_data.h"
#include "tools/tovix-demo-data/item_data.h"
#include "tools/tovix-demo-data/pos_data.h"
#include "tools/tovix-demo-data/register_data.h"
#include "tools/tovix-demo-data/stock_data.h"
#include "tools/tovix-demo-data/trade_data.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tovix::demo {

DemoOptions DemoOptions::large()
{
    DemoOptions o;
    o.items = 100000;
    o.warehouses = 5;
    o.terminalsPerWarehouse = 2;
    o.members = 100000;
    o.days = 60;
    o.billLines = 1000000;
    o.barcodes = 200000;
    o.trade.days = 365;
    o.trade.quotations = 2000;
    o.trade.salesOrders = 20000;
    o.trade.deliveries = 20000;
    o.trade.cashSales = 20000;
    o.trade.purchaseOrders = 5000;
    o.trade.receipts = 5000;
    o.trade.cashPurchases = 5000;
    o.trade.lines = 10;
    o.trade.approved = 0.9;
    o.trade.returned = 0.03;
    o.closes.days = 365;
    o.stock.days = 365;
    o.stock.issues = 5000;
    o.stock.issueReturns = 1000;
    o.stock.intoStock = 3000;
    o.stock.scrap = 500;
    o.stock.transfers = 3000;
    o.stock.assemblies = 500;
    o.stock.splits = 500;
    o.stock.lines = 10;
    o.stock.approved = 0.9;
    o.stock.checked = 0.85;
    o.counts.lines = 2000;
    o.counts.entries = 4;
    o.counts.quarterly = true;
    o.stockDifferences = 0;
    o.customers = 1000;
    o.suppliers = 200;
    o.finance.receipts = 15000;
    o.finance.payments = 4000;
    o.finance.openingPartners = 0;
    return o;
}

int ean13CheckDigit(const std::string &d)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (d[size_t(i)] - '0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

std::string ean13(const std::string &twelveDigits)
{
    return twelveDigits + char('0' + ean13CheckDigit(twelveDigits));
}

void writeDemoData(std::ostream &out, const DemoOptions &o)
{
    std::mt19937 rng(o.seed);
    BatchWriter w(out, o.statementsPerBatch);
    const QDate first = o.today.addDays(-o.days);

    // Settings: company name; the open stock period starts before the first
    // bill and the earliest day a stock document may have (set to the month
    // of the first stock document once they are drawn).
    const QDate earliest = std::min(first, o.today.addDays(-std::max(1, o.stock.days)));
    w.add("UPDATE sys_co SET co='演示超市', fzr='王经理', tel='0755-88886666', addr='深圳市福田区演示路1号', "
          "CK_END_DATE=" + q(dateText(QDate(earliest.year(), earliest.month(), 1))));
    w.flush();

    const int warehouses = std::clamp(o.warehouses, 1, 8);
    StockLedger ledger(warehouses);
    writeRegisters(w, rng, o, warehouses);
    writeUsers(w, o, warehouses);
    const std::vector<Terminal> terminals = writeTerminals(w, o, warehouses);
    const Items items = writeItems(w, rng, o, warehouses, ledger);
    const std::vector<Unit> &units = items.units;
    const std::vector<size_t> &baseUnitOf = items.baseUnitOf;
    const std::vector<std::vector<BillRange>> billRanges = writeMembersAndBills(w, rng, o, units, terminals, ledger);

    const Settleables trade = writeTrade(w, rng, units, warehouses, o, ledger);
    writeSettlements(w, o, true, trade.deliveries);
    writeSettlements(w, o, false, trade.goodsReceipts);
    writeCloses(w, o, warehouses, units, ledger, billRanges);

    // The stock documents in the open stock period, then the stock every
    // movement left.
    StockDocuments stock(rng, units, baseUnitOf, warehouses, o);
    stock.plan(ledger);
    ledger.settle();
    QDate period = first;
    if (stock.firstDate().isValid())
        period = std::min(period, stock.firstDate());
    period = QDate(period.year(), period.month(), 1);
    w.add("UPDATE sys_co SET CK_END_DATE=" + q(dateText(period)));
    w.flush();
    stock.write(w, ledger);
    writeStockRows(w, ledger, units, baseUnitOf, period, o.stockDifferences);
}

} // namespace tovix::demo

