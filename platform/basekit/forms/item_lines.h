#pragma once
// Item lines of the document editors, without windows: which rule a module
// follows, the item queries of the picker and of a typed code or barcode, and
// filling or re-pricing one line of the lines data set.
//
// Prices written into a line (ABASE: base units in the line's unit,
// cost: the item's average cost D1801.DJ per base unit):
//   stock modules     DJ = cost x ABASE
//   purchase modules  DJ = D1801DW.CGJ of the unit
//   sales modules     the sale price, by the sale price policy (GPARAM26):
//                     "0" wholesale: D1801DW.PFJ of the unit, the retail price
//                         D1801DW.SJ when PFJ is 0;
//                     "1" retail: the warehouse's price of the unit
//                         (D1801DWSJ.SJ) when a warehouse is given and it has
//                         a non-zero one, else D1801DW.SJ;
//                     "2" the customer's last sale price of that item and unit
//                         (latest D8102 delivery or cash sale of the customer,
//                         any state), else as "0".
//                     With an SJ field the sale price goes to SJ and DJ is the
//                     cost x ABASE; without one it goes to DJ.
//   book stock        KC = D1802.KC of the warehouse / ABASE (0 without a
//                     stock row), for module "231" and whenever asked for.
// Quantities: a new line gets SL 1; a count line (SL1 field) gets SL1 0 and
// SL = SL1 - KC. Amounts: MONEY = SL x DJ, SMONEY = SL x SJ.
#include "platform/core/result_set.h"

#include <QString>
#include <optional>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::basekit {

class DataAccess;

enum class ItemModuleKind { Sales, Purchase, Stock };

struct ItemProfile {
    QString module;
    ItemModuleKind kind = ItemModuleKind::Stock;
    bool usesWarehouse = true; // "219" looks items up without a warehouse
    bool bookStock = false;    // "231" lines carry the book stock KC
};

// The rule of a module literal ("201", "213", "231", ...).
ItemProfile itemProfile(const QString &module);

// One unit row of an item with everything a line takes from it.
struct ItemUnit {
    QString wlId, wlName, wlGg, dwId, dwName, tm;
    qint64 adw = 0;
    double abase = 1;
    double cost = 0;     // D1801.DJ, per base unit
    double dwZh = 0;     // D1801.DW_ZH, units per case
    double retail = 0;   // D1801DW.SJ
    double wholesale = 0; // D1801DW.PFJ
    double purchase = 0; // D1801DW.CGJ
    double ckRetail = 0; // D1801DWSJ.SJ of the warehouse, 0 without
    double stock = 0;    // D1802.KC of the warehouse, base units
};

// The picker's query: active items, base unit rows, matching the text in the
// code column (the item code with codeIsItemId, else the barcode), the name or
// the pinyin initials; with a warehouse only items stocked there. Columns:
// WL_ID, WL_NAME, WL_GG, ADW, TM, DW_ID, DW_NAME.
QString itemSearchSql(const QString &warehouse, const QString &text, bool codeIsItemId);
// Rows the picker lists at most (typing narrows the list).
constexpr int kItemPickRows = 100;

// The unit rows matching a condition on D1801/D1801DW, with the warehouse's
// price and stock (warehouse may be empty). Columns in the order ItemUnit
// reads them (see unitFromRow).
QString itemUnitSql(const QString &condition, const QString &warehouse);
ItemUnit unitFromRow(const tovix::ResultSet &rs, size_t row);

// Looks up one typed code among the active items: the item code (its base
// unit row), else a unit's barcode (D1801DW.TM), else an extra barcode
// (D1801DWTM.TM), each picking that unit row. Nothing when unknown. In this
// and the look-ups below, a query that fails shows its error (kind 4) and
// stops the action (SilentAbort), never an unknown item.
std::optional<ItemUnit> findItemCode(DataAccess &da, const QString &moduleId, const QString &code,
                                     const QString &warehouse);
// One unit row by its key.
std::optional<ItemUnit> findItemUnit(DataAccess &da, const QString &moduleId, qint64 adw,
                                     const QString &warehouse);
// The unit row of an item whose unit code or name is the text.
std::optional<ItemUnit> findItemUnitByName(DataAccess &da, const QString &moduleId, const QString &wlId,
                                           const QString &unitText, const QString &warehouse);

// The customer's last sale price of the item in that unit (none: nullopt).
std::optional<double> lastSalePrice(DataAccess &da, const QString &moduleId, const QString &customer,
                                    const QString &wlId, qint64 adw);

// What a line is filled for.
struct LineContext {
    ItemProfile profile;
    QString moduleId;  // of the data calls
    QString warehouse; // empty: none
    QString customer;  // sale price policy "2"
    QString pricePolicy = QStringLiteral("1"); // GPARAM26
    bool withStock = false; // KC from the warehouse's stock (besides "231")
};

// The sale price of a unit under the context's policy.
double salePrice(DataAccess &da, const LineContext &ctx, const ItemUnit &u);

// Writes the unit's item, unit, prices, stock, quantities and amounts into the
// current line of lines (put into edit state when browsing). Only fields the
// lines have are written. newLine gives SL 1 (counts: SL1 0); otherwise the
// quantities stay and only what depends on them is recomputed.
void fillLine(DataAccess &da, tovix::data::ClientDataSet &lines, const LineContext &ctx,
              const ItemUnit &u, bool newLine);

// Recomputes MONEY, SMONEY (and SL of a count) from the line's quantities.
void recomputeAmounts(tovix::data::ClientDataSet &lines);

} // namespace tovix::basekit
