/*
 * Column helpers: footer rows grow on demand, and the field and the title are resolved through the
 * grid's data set by FieldName.
 */
#include "platform/widgets/grid/grid_column.h"

#include "platform/widgets/grid/db_grid.h"

namespace tovix::widgets {

TColumnFooterEh &TColumnEh::Footer(int row)
{
    // Asking for footer row 2 on a column with none creates rows 0 to 2 with default values.
    if (int(Footers.size()) <= row)
        Footers.resize(size_t(row) + 1);
    return Footers[size_t(row)];
}

data::Field *TColumnEh::field() const
{
    if (!grid_ || !grid_->dataSet() || FieldName.isEmpty())
        return nullptr;
    return grid_->dataSet()->findField(FieldName);
}

QString TColumnEh::displayTitle() const
{
    if (!Title.isEmpty())
        return Title;
    if (data::Field *f = field())
        return f->displayLabel();
    return FieldName;
}

} // namespace tovix::widgets
