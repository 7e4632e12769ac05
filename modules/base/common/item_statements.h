#pragma once
// The rows an item card writes, shared by the full card, the quick cards and
// the import: the item row (D1801) with its history copy, the main unit's row
// (D1801DW) and the stock rows (D1802). Each caller adds only its own columns.
#include "platform/sqltext/statements.h"

#include <QString>
#include <vector>

namespace tovix::base {

// A bit column's value: "1" or "0".
QString bitText(bool b);

// The item and its main unit as a card holds them.
struct ItemCardValues {
    QString number, name, spec, category, note, origin, pinyin;
    bool valid = true;
    bool negativeAllowed = false;
    QString unit, barcode;
    double sj = 0, vipsj = 0, pfj = 0, cgj = 0;
};

// What a save depends on besides the values.
struct ItemSaveContext {
    QString mode; // "Add", "CopyAdd", "Edit"
    QString userId;
    bool costShown = true; // false: the purchase price was not shown
};

// The item's number as SQL text: quoted, blanks trimmed.
QString itemNumberSql(const ItemCardValues &item);

// The columns the card's own code adds to a row.
using ItemColumns = std::vector<tovix::sqltext::ColumnValue>;

// A new item row under number (SQL text): no stock, no amount, in use, made
// now by the user; own after the common columns.
QString itemInsertSql(const QString &number, const ItemCardValues &item, const QString &userId,
                      const ItemColumns &own = {});
// The item row updated on "Edit" (changed now by the user), then the history
// copy of the updated row into d1801b.
QString itemUpdateSql(const ItemCardValues &item, const QString &userId, const ItemColumns &own = {});

// The main unit's row of a new item: rate 1, the prices, own (further prices)
// before the purchase price, which is 0 when it was not shown.
QString mainUnitInsertSql(const QString &number, const ItemCardValues &item, bool costShown,
                          const ItemColumns &own = {});
// The main unit's row updated on "Edit": a purchase price that was not shown
// stays as stored.
QString mainUnitUpdateSql(const ItemCardValues &item, bool costShown, const ItemColumns &own = {});

// The stock rows: on "Edit" every row of the item takes its negative-stock
// flag; a new item (from a card or the import) gets a row in every
// warehouse, so every till finds it.
QString stockRowsSql(const QString &number, const ItemCardValues &item, const ItemSaveContext &ctx);

} // namespace tovix::base
