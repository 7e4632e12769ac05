#pragma once
// Prices and conversion rates of an item are never below zero; the cards and
// the workbook import refuse them alike.
#include <QString>

namespace tovix::base {

// Why an item's price or conversion rate cannot be value, under the caption
// that names it ("零售价不能小于0"); "" when it can.
QString negativeAmountRefusal(const QString &caption, double value);

} // namespace tovix::base
