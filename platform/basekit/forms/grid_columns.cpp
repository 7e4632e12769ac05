/*
 * Puts described columns on a grid. addColumn copies each ColumnDescription's settings onto a new
 * TColumnEh. setColumns clears the grid, adds the columns in order, adds a footer row if any
 * column sums, and then reports the change.
 */
#include "platform/basekit/forms/grid_columns.h"

#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"

namespace tovix::basekit {

using tovix::widgets::TColumnEh;

TColumnEh *addColumn(tovix::widgets::TDBGridEh &grid, const ColumnDescription &c)
{
    TColumnEh *col = grid.addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
    col->Visible = c.visible;
    col->Checkboxes = c.checkboxes;
    col->DisplayFormat = QString::fromLatin1(c.format);
    if (c.centred)
        col->Alignment = Qt::Alignment(Qt::AlignCenter);
    col->ReadOnly = c.readOnly;
    // notTyped is recorded as Tag 1; otherwise Tag is left untouched.
    if (c.notTyped)
        col->Tag = 1;
    col->HideDuplicates = c.hideDuplicates;
    col->ZeroDrawnEmpty = c.zeroEmpty;
    if (c.footerSum) {
        auto &f = col->Footer();
        f.ValueType = tovix::widgets::FooterValueType::Sum;
        f.DisplayFormat = QString::fromLatin1(c.footerFormat);
        f.FieldName = QString::fromUtf8(c.footerField);
    }
    // A zero colour leaves the column's own colour in place.
    if (c.fontColour)
        col->FontColor = c.fontColour;
    if (c.colour)
        col->Color = c.colour;
    col->FontBold = c.bold;
    col->TitleButton = c.titleButton;
    return col;
}

void setColumns(tovix::widgets::TDBGridEh &grid, const std::vector<ColumnDescription> &columns)
{
    grid.clearColumns();
    bool sums = false;
    for (const ColumnDescription &c : columns) {
        addColumn(grid, c);
        sums = sums || c.footerSum;
    }
    // An existing footer row count is kept; one row is added only when a column sums and there is
    // none.
    if (sums && grid.FooterRowCount() < 1)
        grid.setFooterRowCount(1);
    // Called once, after every column is in place.
    grid.columnsChanged();
}

} // namespace tovix::basekit
