#pragma once
// The money side of the demo data: the partners' opening balances and the
// sales receipts and purchase payments against the approved documents.
#include "tools/tovix-demo-data/demo_data.h"
#include "tools/tovix-demo-data/demo_support.h"
#include "tools/tovix-demo-data/trade_data.h"

#include <vector>

namespace tovix::demo {

// Opening balances, then the receipts (sales) or payments of one side with
// their lines, numbered in date order, then SUMMONEY of the side's documents
// from the lines. Drawn apart from the rest of the set.
void writeSettlements(BatchWriter &w, const DemoOptions &o, bool sales, const std::vector<Settleable> &docs);

} // namespace tovix::demo
