#include "modules/pos/bills/zero_cells.h"

#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/support/delphi_color.h"

namespace tovix::pos {

namespace {
constexpr std::uint32_t kZeroSelected = 0xE2D0C9;
}

bool zeroCellEmpty(const QVariant &value, tovix::data::FieldType type, ZeroFields fields)
{
    using tovix::data::FieldType;
    if (value.isNull())
        return false;
    const bool floating = type == FieldType::Float || type == FieldType::Currency;
    if (fields == ZeroFields::Float && !floating)
        return false;
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return false;
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && v == 0.0;
}

QColor zeroCellBackground(bool selected, const QColor &rowColour)
{
    return selected ? tovix::widgets::delphiColor(kZeroSelected) : rowColour;
}

void drawZeroCells(tovix::widgets::TDBGridEh &grid, ZeroFields fields)
{
    grid.OnGetCellParams = [before = grid.OnGetCellParams, fields](tovix::widgets::TDBGridEh &g,
                                                                    const tovix::widgets::GridCell &cell,
                                                                    tovix::widgets::CellParams &p) {
        if (before)
            before(g, cell, p);
        const tovix::widgets::TColumnEh *c = cell.column;
        const tovix::data::Field *f = c ? c->field() : nullptr;
        if (!c || !f || !c->ZeroDrawnEmpty || !cell.dataSet || cell.row < 0)
            return;
        if (!zeroCellEmpty(cell.dataSet->valueAt(cell.row, f->index()), f->dataType(), fields))
            return;
        p.text.clear();
        p.background = zeroCellBackground(cell.selected, p.background);
    };
}

} // namespace tovix::pos
