#pragma once
// The items of the demo data: the categories, the items with their units and
// barcodes, their pictures, branch prices and promotions.
#include "tools/tovix-demo-data/demo_data.h"
#include "tools/tovix-demo-data/demo_support.h"
#include "tools/tovix-demo-data/stock_ledger.h"

#include <random>
#include <vector>

namespace tovix::demo {

struct Category {
    const char *id;
    const char *name;
    const char *parent;
    const char *pym;
    std::vector<const char *> products;
    std::vector<const char *> specs;
    const char *unit;     // base unit id
    const char *caseUnit; // unit id of the case, null when sold loose
    double low, high;     // retail price range of the base unit
};

const std::vector<Category> &categories();

// The items' units and each item's base unit (an index into units).
struct Items {
    std::vector<Unit> units;
    std::vector<size_t> baseUnitOf;
};

// Writes the items with their units and barcodes (each item's opening stock
// per warehouse to the ledger), the pictures, the branch prices and the
// promotions of the main shop.
Items writeItems(BatchWriter &w, std::mt19937 &rng, const DemoOptions &o, int warehouses, StockLedger &ledger);

} // namespace tovix::demo
