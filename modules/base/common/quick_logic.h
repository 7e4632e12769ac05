#pragma once
// The quick item cards' rules without a window: the two card kinds, the save
// batch, the purchase line's quantities, the statements of the barcode chooser
// and the key of the offline barcode library.
#include "modules/base/common/item_statements.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace tovix::base {

// One quick card: its form name and the reference prices it adds.
struct QuickCardKind {
    QString formName;
    QStringList referencePrices; // unit columns "PFJ1".."PFJ4", or none
};
const QuickCardKind &quickCardRetail();    // TB00A_1
const QuickCardKind &quickCardReference(); // TB00A_3

// The values of a card, checked and converted: the item card's and the
// case unit and reference prices.
struct QuickItem : ItemCardValues {
    QString caseUnitName;
    double caseRate = 1;
    std::vector<double> referencePrices; // one per reference price of the kind
};

using QuickSaveContext = ItemSaveContext;

// The one batch of a save: item row (with the history copy on "Edit"), the
// unit row and the stock rows. A purchase price the user was not shown is
// never written: left as stored on "Edit", 0 for a new item.
QString quickSaveSql(const QuickCardKind &kind, const QuickItem &item, const QuickSaveContext &ctx);

// A row when the number is taken.
QString itemExistsSql(const QString &number);
// A row when the item has a stock row below zero.
QString itemNegativeStockSql(const QString &number);
// The unit row of the item (adw), read back after a save.
QString itemUnitRowSql(const QString &number);
// The chooser's items of this system that carry the barcode.
QString chooserLocalSql(const QString &barcode);

// Quantity and amount of the purchase line: with case quantities
// sl = cases x rate + loose, else sl = loose; money = sl (four decimals) x price.
struct PurchaseAmounts {
    double sl = 0;
    double money = 0;
};
PurchaseAmounts purchaseAmounts(bool caseQuantities, double cases, double loose, double caseRate, double price);

// Eight upper-case hexadecimal digits without the leading zeros (0 gives "").
QString IntToHexTrim(quint32 value);
// The offline library's key of a barcode: "" below 7 characters, "ZZZZ" when
// a part is not a whole decimal number.
QString BarcodeLibKey(const QString &barcode);

} // namespace tovix::base
