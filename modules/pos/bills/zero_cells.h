#pragma once
// Zero cells: in a column that draws zeros empty (the column description's
// zeroEmpty), a value that is not empty and is exactly 0 is drawn as an
// empty cell, on $E2D0C9 when selected and on the row's colour otherwise.
// The bill list applies it to floating-point fields, the hand-over list to
// any field.
#include "platform/data/client_dataset.h"

#include <QColor>
#include <QVariant>

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::pos {

enum class ZeroFields { Float, Any };

// Whether the cell of such a column shows nothing.
bool zeroCellEmpty(const QVariant &value, tovix::data::FieldType type, ZeroFields fields);

// The background of an empty zero cell: $E2D0C9 when selected, else the
// colour the grid gives the row (the even-row colour on even rows).
QColor zeroCellBackground(bool selected, const QColor &rowColour);

// Puts the rule on the grid's cells, after the cell hook it had.
void drawZeroCells(tovix::widgets::TDBGridEh &grid, ZeroFields fields);

} // namespace tovix::pos
