#pragma once
// The trade documents of the demo data: quotations, orders, deliveries and
// goods receipts, cash sales and purchases, and their returns.
#include "tools/tovix-demo-data/demo_data.h"
#include "tools/tovix-demo-data/demo_support.h"
#include "tools/tovix-demo-data/stock_ledger.h"

#include <QDate>
#include <random>
#include <string>
#include <vector>

namespace tovix::demo {

// An approved delivery or goods receipt that receipts and payments settle:
// its open amount is its total less what approved returns to the set-off
// account took.
struct Settleable {
    std::string noid, partner;
    QDate date;
    double open;
};

// The approved deliveries and goods receipts, each in date order.
struct Settleables {
    std::vector<Settleable> deliveries, goodsReceipts;
};

// Writes the trade documents (what the approved ones move to the ledger).
Settleables writeTrade(BatchWriter &w, std::mt19937 &rng, const std::vector<Unit> &units, int warehouses,
                       const DemoOptions &o, StockLedger &ledger);

} // namespace tovix::demo
