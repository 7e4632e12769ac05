#pragma once
// The shop's tills in the demo data: the members, the till bills with their
// hand-overs, and the daily closes.
#include "tools/tovix-demo-data/demo_data.h"
#include "tools/tovix-demo-data/demo_support.h"
#include "tools/tovix-demo-data/register_data.h"
#include "tools/tovix-demo-data/stock_ledger.h"

#include <random>
#include <string>
#include <vector>

namespace tovix::demo {

// The bill numbers a terminal gave on a day: the range a daily close of that
// day takes.
struct BillRange {
    std::string terminal, first, last;
};

// Writes the members and the till bills, day by day and terminal by terminal
// up to yesterday (what the closed days' bills sell to the ledger), then the
// members' points. Gives the bill numbers of each day and terminal.
std::vector<std::vector<BillRange>> writeMembersAndBills(BatchWriter &w, std::mt19937 &rng, const DemoOptions &o,
                                                         const std::vector<Unit> &units,
                                                         const std::vector<Terminal> &terminals,
                                                         StockLedger &ledger);

// The daily closes, written as statements over the rows already loaded, so
// that they hold what the bills and the items hold. What the days before the
// first bill take goes to the ledger (the bills' lines go there as they are
// written).
void writeCloses(BatchWriter &w, const DemoOptions &o, int warehouses, const std::vector<Unit> &units,
                 StockLedger &ledger, const std::vector<std::vector<BillRange>> &billRanges);

} // namespace tovix::demo
