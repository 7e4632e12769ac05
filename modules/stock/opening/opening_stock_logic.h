#pragma once
// The rules of the opening stock that need no window: the list's query, the
// delete of a row by its item and warehouse, the item look-up of the card,
// the card's statements and arithmetic, the average price shown in the list
// and the filter's description.
#include "platform/basekit/forms/filter_description.h"

#include <QString>
#include <optional>

namespace tovix::stock {

// The list's query (joined with its condition "(D1801DW.T = 1)"), its key
// "ID" (item and warehouse codes joined) and the condition.
QString openingListSql();
QString openingListCondition();

// Deletes the stock row of one item in one warehouse.
QString openingDeleteSql(const QString &item, const QString &warehouse);

// The item's name, specification, category name and base unit name; no row
// for an unknown item (or one the list cannot show).
QString openingItemSql(const QString &item);
// "商品【x】不存在!".
QString unknownItemText(const QString &item);

// What the card saves: the item and warehouse codes, the quantity and amount
// as numbers.
struct OpeningValues {
    QString item;
    QString warehouse;
    double quantity = 0;
    double amount = 0;
};
// A new stock row dated now, or the opening quantity and amount of the row.
QString openingInsertSql(const OpeningValues &v);
QString openingUpdateSql(const OpeningValues &v);
// A number as the card shows and writes it ("0.0000").
QString openingNumberText(double v);

// The average opening price: amount / quantity while the amount is above 0
// and there is a quantity; none otherwise.
std::optional<double> openingAverage(double amount, double quantity);

// Typing into the quantity, the price or the amount: the quantity or the
// price sets the amount (quantity x price), the amount sets the price
// (amount / quantity). Texts that are no numbers, or a quantity of 0 where
// it divides, change nothing.
enum class OpeningTyped { Quantity, Price, Amount };
struct OpeningChange {
    bool amount = false; // the amount changes, else the price
    double value = 0;
};
std::optional<OpeningChange> openingTyping(OpeningTyped typed, const QString &quantity, const QString &price,
                                           const QString &amount);

// The filter: code, name and specification by LIKE, the category, and the
// item's validity ("有效" ticked, "失效" not, one of them at least).
const tovix::basekit::FilterDescription &openingFilter();

} // namespace tovix::stock
