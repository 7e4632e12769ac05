#pragma once
// Puts described columns on a grid: the one way a form fills its grid's
// columns from a list of ColumnDescription.
#include "platform/basekit/forms/column_description.h"

#include <vector>

namespace tovix::widgets {
class TDBGridEh;
class TColumnEh;
} // namespace tovix::widgets

namespace tovix::basekit {

// Adds one column as described after the grid's others; the column, for what
// the description does not hold (a pop-up, an edit button, a run-time format).
tovix::widgets::TColumnEh *addColumn(tovix::widgets::TDBGridEh &grid, const ColumnDescription &column);

// The grid's columns replaced by these, in order; a footer row when a column
// sums and the grid has none.
void setColumns(tovix::widgets::TDBGridEh &grid, const std::vector<ColumnDescription> &columns);

} // namespace tovix::basekit
