#pragma once
// The item import's rules without a window: the work table's rows from a
// workbook, the checks of a row, its look-up and batch, and the walk that
// imports one row at a time.
#include "platform/workbook/workbook_reader.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tovix::basekit {
class DataAccess;
}
namespace tovix::data {
class ClientDataSet;
}

namespace tovix::base {

// One row of the workbook: its first five columns.
struct ImportRow {
    QString barcode, name, spec, retail, member;
};

// The rows from worksheet row 2 until the first row whose first cell is
// empty or blank; barcodes trimmed.
std::vector<ImportRow> importRowsOf(const tovix::workbook::Sheet &sheet);
// The note of a worksheet row (from 0) whose first five cells hold a formula
// saved without its text (Sheet::formulaTextLost); "" when none does. Such a
// row is refused whole.
QString lostFormulaNote(const tovix::workbook::Sheet &sheet, int row);
// The counter after reading: the number of the next worksheet row.
int nextSheetRow(int rowsRead);

// What the user sees when a workbook cannot be read, with the reader's reason.
QString workbookRefusal(const tovix::workbook::WorkbookResult &result);

// Longest texts the item's columns hold (code page 936 bytes, as the columns count).
constexpr int kBarcodeBytes = 30;
constexpr int kNameBytes = 80;
constexpr int kSpecBytes = 40;

// A price cell as a number; false when it is empty or no number.
bool importPrice(const QString &text, double *value);
// Why the row cannot be imported as it stands (its note); "" when it can.
QString importRowRefusal(const ImportRow &row);

inline const QString kBarcodeTaken = QStringLiteral("条码已存在，该商品未导入!");

struct ImportDefaults {
    QString category, categoryName; // D1004, kind 1004
    QString unit, unitName;         // D1003, kind 504
    int digits = 6;                 // GPARAM2
    QString userId, userName;
};

// A row when the barcode is stored.
QString importBarcodeSql(const QString &barcode);
// The batch of one row: item, unit row and the stock rows a card gives a new
// item, under the number drawn with it (@NOID).
QString importRowSql(const ImportRow &row, const ImportDefaults &defaults);

struct ImportOutcome {
    bool imported = false;
    QString number; // the new item's number when imported
    QString note;   // why not, for COL6
};

// Imports rows one by one through the data calls, each row in its own batch
// with its number drawn in the same call, examining every answer: a refused
// or failed row gets its note, the others go on.
class ItemImporter {
public:
    ItemImporter(tovix::basekit::DataAccess &data, ImportDefaults defaults);
    ImportOutcome importRow(const ImportRow &row);
    const ImportDefaults &defaults() const { return defaults_; }

private:
    tovix::basekit::DataAccess &data_;
    ImportDefaults defaults_;
};

// Appends the imported item to the item list's data set and posts it (the
// fields the list has).
void appendImportedItem(tovix::data::ClientDataSet &list, const ImportRow &row, const QString &number,
                        const ImportDefaults &defaults);

} // namespace tovix::base
