#pragma once
// Prices and conversion rates of an item are never below zero; the cards and
// the workbook import refuse them alike.
#include <QString>

class QLineEdit;

namespace tovix::base {

// Why an item's price or conversion rate cannot be value, under the caption
// that names it ("零售价不能小于0"); "" when it can.
QString negativeAmountRefusal(const QString &caption, double value);

// An item's price or conversion rate typed in edit: a number (blank counts
// as 0) not below zero; a refusal under caption keeps the focus in the edit.
double checkedAmount(QLineEdit *edit, const QString &caption);

} // namespace tovix::base
