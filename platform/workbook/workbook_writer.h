#pragma once
// Writes a workbook of one worksheet as .xlsx (Office Open XML, zipped with
// QuaZip): texts as text cells (a code keeps its leading zeros), numbers as
// numbers and dates as dates, each in its number format; bold cells, merged
// ranges and column widths.
#include <QDateTime>
#include <QString>
#include <vector>

namespace tovix::workbook {

struct OutCell {
    enum class Kind { Blank, Text, Number, Date };
    Kind kind = Kind::Blank;
    QString text;
    double number = 0;
    QDateTime date;
    QString format; // the number format of a number or date ("0.00", "yyyy-mm-dd"); empty: General
    bool bold = false;

    static OutCell ofText(const QString &text, bool bold = false) { return {Kind::Text, text, 0, {}, {}, bold}; }
    static OutCell ofNumber(double v, const QString &format, bool bold = false)
    {
        return {Kind::Number, {}, v, {}, format, bold};
    }
    static OutCell ofDate(const QDateTime &d, const QString &format, bool bold = false)
    {
        return {Kind::Date, {}, 0, d, format, bold};
    }
};

// Rows and columns count from 0.
struct OutRange {
    int firstRow, firstColumn, lastRow, lastColumn;
};

struct OutSheet {
    QString name;                             // the worksheet's tab
    std::vector<std::vector<OutCell>> rows;   // rows[0] is the sheet's row 1
    std::vector<double> columnWidths;         // in characters; 0 keeps the default
    std::vector<OutRange> merged;             // shown as one cell, the first cell's value
};

// Writes the sheet to path, replacing the file there only once the whole
// workbook is written. Empty when written, else why not.
QString writeXlsx(const QString &path, const OutSheet &sheet);

// Excel's day serial of a date and time (1900 date system).
double excelSerial(const QDateTime &at);

} // namespace tovix::workbook
