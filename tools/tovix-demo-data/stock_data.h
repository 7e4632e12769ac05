#pragma once
// The stock half of the demo data: the stock documents, and the stock rows
// and item totals that the movements of the whole set leave.
#include "tools/tovix-demo-data/demo_data.h"
#include "tools/tovix-demo-data/demo_support.h"
#include "tools/tovix-demo-data/stock_ledger.h"

#include <memory>
#include <random>
#include <vector>

namespace tovix::demo {

class StockDocuments {
public:
    StockDocuments(std::mt19937 &rng, const std::vector<Unit> &units, const std::vector<size_t> &baseUnitOf,
                   int warehouses, const DemoOptions &o);
    ~StockDocuments();

    // Draws the documents and counts and gives their movements to the ledger.
    void plan(StockLedger &ledger);
    // The date of the first document (invalid without documents).
    QDate firstDate() const;
    // Writes the documents, the counts and their entries with the stock and
    // costs the settled ledger gave them.
    void write(BatchWriter &w, const StockLedger &ledger) const;

private:
    struct Plan;
    std::unique_ptr<Plan> p_;
};

// Writes the stock rows (D1802) with their opening stock and the stock the
// settled ledger left, dated from, and the items' totals and costs (D1801);
// differences rows of items spread over the set get a stock off by a few.
void writeStockRows(BatchWriter &w, const StockLedger &ledger, const std::vector<Unit> &units,
                    const std::vector<size_t> &baseUnitOf, const QDate &from, int differences = 0);

} // namespace tovix::demo
