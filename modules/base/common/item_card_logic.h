#pragma once
// The full item card's rules without a window: the values of the card, the
// save batch (item row, history copy, units, main-unit guard, stock rows), the
// walk over the unit grid's change log, the checks of the unit grid, the
// numbering decision and the statements of the barcode and warehouse-price
// dialogs.
#include "modules/base/common/item_statements.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace tovix {
struct ResultSet;
}

namespace tovix::data {
class ClientDataSet;
struct DataPacket;
}

namespace tovix::base {

struct ItemCardSaveContext : ItemSaveContext {
    bool multiUnit = false;     // units from the grid's change log
    int unitCount = 1;          // dwcount
};

// A barcode as stored: blanks trimmed, "0" (the new card's preset) and blank
// mean none, stored as empty text.
QString storedBarcode(const QString &typed);

// The statements of the unit grid's change log (the grid data set's delta):
// exec SYS_DW for a changed row with its values after the change, an insert
// for a new row, exec SYS_DW @status=0 for a removed row. Without the cost
// right the purchase price of a new row is 0 and a changed row keeps its
// stored one.
QString unitChangeSql(const QString &number, const tovix::data::DataPacket &delta, bool costShown);

// The unit grid's data set (DataSetDJ): T, WL_ID, DW_ID, ABASE, the prices,
// TM, COLORVALUE, Y, adw, ADDFLAG (1 for rows added since the card opened)
// and dw_name, looked up by DW_ID in units (DataSetDW: DW_ID, DW_NAME).
void defineUnitGrid(tovix::data::ClientDataSet &grid, tovix::data::ClientDataSet &units);
// Fills the grid with an item's unit rows (itemUnitsSql). asNewRows (a copy
// of the item): the rows come as added rows without adw, so a save inserts
// them under the new number and the source's rows stay untouched.
void loadUnitGrid(tovix::data::ClientDataSet &grid, const tovix::ResultSet &rows, bool asNewRows);
// "新增": a posted new row with the current unit of units, rate 1, prices 0,
// main unit when it is the first row, in use.
void appendUnitRow(tovix::data::ClientDataSet &grid, const tovix::data::ClientDataSet &units);

// Refuses two rows with one main unit.
QString mainUnitGuardSql(const QString &number);

// The one batch of a save. unitStatements: unitChangeSql's text in multi-unit
// entry (empty when the grid did not change).
QString itemCardSaveSql(const ItemCardValues &item, const ItemCardSaveContext &ctx,
                        const QString &unitStatements = QString());

// The unit grid before a save in multi-unit entry: an empty grid, not exactly
// one main unit, a main unit whose rate is not 1 and (Basekit's check) two
// rows with one rate are refused with a notice and a silent stop. The other
// checks run only when the grid has changes.
void checkUnitGrid(tovix::data::ClientDataSet &grid);

// How an automatic number is drawn: the group of GetNOID, or none when
// per-category numbering has no category yet.
std::optional<QString> numberingGroup(bool perCategory, const QString &category);

// Queries of the card (the number check and the negative-stock check are the
// quick cards': itemExistsSql, itemNegativeStockSql).
QString itemUnitsSql(const QString &number);           // the unit grid, main unit first
QString itemPictureSql(const QString &number);         // WL_ID, pict
QString itemHistorySql(const QString &number);         // the change history
QString extraBarcodesSql(const QString &adw);          // D1801DWTM rows of a unit
QString warehousePricesSql(const QString &adw);        // every warehouse with the unit's price pair

// The extra-barcode batch: the unit's rows deleted, then one insert per
// non-empty line (trimmed). None when a line is longer than 30 characters.
std::optional<QString> extraBarcodesSaveSql(const QString &adw, const QStringList &lines);

// A warehouse's price pair as the dialog holds it (NULL when empty).
struct WarehousePrice {
    QString warehouse;
    QVariant sj, vipsj;
};
// The warehouse-price batch: the unit's rows deleted, then an insert for each
// pair whose prices are both numbers other than 0.
QString warehousePricesSaveSql(const QString &adw, const std::vector<WarehousePrice> &prices);

} // namespace tovix::base
