#pragma once
// The export of a grid ("导出"): its visible columns, its rows as the grid
// shows them and its footer rows, as an .xlsx workbook (the title over the
// table; texts as text cells, so codes keep their leading zeros; numbers and
// dates typed, in the column's display format; the footers as the last rows)
// or, for a file named .csv, as CSV in GBK.
#include "platform/workbook/workbook_writer.h"

#include <QString>

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::basekit {

// The workbook's sheet: the title, the column titles (a two-level title's
// group over its columns), the rows and the footer rows.
tovix::workbook::OutSheet gridSheet(const tovix::widgets::TDBGridEh &grid, const QString &title);

// The CSV text: the column titles, the rows and the footer rows, lines ended
// by CR LF.
QString gridCsv(const tovix::widgets::TDBGridEh &grid);

// Writes the grid to file: CSV (GBK) when its name ends in ".csv", else an
// .xlsx workbook. Empty when written, else why not.
QString exportGrid(const tovix::widgets::TDBGridEh &grid, const QString &title, const QString &file);

// A display format of numbers as a workbook's number format, and the
// decimals a number is rounded to first (-1: none). Optional decimals alone
// ("0.##") show as General after rounding: a workbook would keep the point
// of a whole number ("5.").
struct WorkbookNumberFormat {
    QString format;
    int roundTo = -1;
};
WorkbookNumberFormat workbookNumberFormat(const QString &displayFormat);
// A display format of dates and times ("yyyy-MM-dd hh:nn") as a workbook's.
QString workbookDateFormat(const QString &displayFormat);

} // namespace tovix::basekit
