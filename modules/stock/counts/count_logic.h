#pragma once
// The rules of stock counts and count entries without a window: the
// summary of a count's entries, the line arithmetic of a count, the checks
// of the count an entry is bound to, the re-pricing of a count saved by a
// user who does not see costs, and the texts.
#include <QString>

namespace tovix::stock {

// The count's kinds, by the index of the kind box: 0 partial, 1 full.
QString countKindItem(int kind);   // "0-部分盘点", "1-全部盘点"
QString countKindName(int kind);   // "部分盘点", "全部盘点" (any index but 0 is full)

// The summary of the entries of count number in warehouse: full (kind 1)
// gives every stock row of the warehouse in its item's base unit, an item
// no entry counted with SL1 0; partial (any other kind) only the items some
// entry holds that have a stock row there. Counted totals in base units;
// the price is the item's average cost.
QString countSummarySql(int kind, const QString &number, const QString &warehouse);

// A count line after its counted total was typed: SL = SL1 - KC and
// MONEY = SL x DJ.
struct CountLine {
    double sl = 0;
    double money = 0;
};
CountLine countLineFor(double sl1, double kc, double dj);

// The count lines re-priced at the items' average cost in their units
// (%S for the quoted number): what a save by a user without the cost right
// ends each chunk with, the prices loaded for that user being zeros.
QString countRepricing();

// The unapproved counts an entry may be bound to, every warehouse.
QString openCountsSql();
// The unapproved count of that number with its warehouse (NOID, CK_ID, CK_NAME).
QString openCountSql(const QString &number);
// "请录入未审批【盘点的单号】!".
QString unknownCountText();

} // namespace tovix::stock
