#pragma once
// Layout rules of the data grid that do not need a widget.
#include <QString>
#include <QStringList>

class QFontMetrics;

namespace tovix::widgets::grid_rules {

// Width of the indicator column: 11 pixels; with record numbers on an open dataset,
// the text width of the record count in decimal plus 15.
int indicatorWidth(bool showSerialNo, bool dataSetOpen, int recordCount, const QFontMetrics &fm);

// Width of a column made for a field of `fieldSize` characters: that many digits
// and the cell's margins, between 40 and 200; 64 for a field without a size.
int defaultColumnWidth(int fieldSize, const QFontMetrics &fm);

// The least width of a column showing dates: a year-month-day and the cell's
// margins.
int dateColumnWidth(const QFontMetrics &fm);

// Text in the indicator cell of record number recNo: the number when above 0.
QString serialNoText(int recNo);

// X of the record number inside the indicator column.
int serialNoX(int indicatorWidth, int textWidth);

// Number of data rows the grid shows. fullGrid: as many as fit (at least 1), empty
// rows below the data; otherwise as many as records (at most those that fit), and one
// row when the dataset is closed or empty.
int dataRowCount(bool fullGrid, int clientHeight, int fixedHeight, int rowHeight, bool dataSetOpen,
                 int recordCount);

// Title levels: "最高价|供应商" gives {"最高价", "供应商"}.
QStringList titleLevels(const QString &title);

// Whether columns a and b share the title cell of level `level`: both have a level
// below their last one there and the same texts up to it.
bool sharesTitleCell(const QStringList &a, const QStringList &b, int level);

} // namespace tovix::widgets::grid_rules
