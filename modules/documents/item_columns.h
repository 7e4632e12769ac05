#pragma once
// The columns an item document's line grid leads with.
#include "platform/basekit/forms/column_description.h"

#include <vector>

namespace tovix::documents {

// The item code, name, specification and unit; the name and the
// specification come with the item and are not typed in. The item and unit
// pickers hang on the code and the unit.
inline std::vector<tovix::basekit::ColumnDescription> itemColumns()
{
    return {{.field = "WL_ID", .title = "商品编号", .width = 90, .picker = tovix::basekit::ColumnPicker::Item},
            {.field = "WL_NAME", .title = "商品名称", .width = 140, .notTyped = true},
            {.field = "WL_GG", .title = "规格", .width = 70, .notTyped = true},
            {.field = "DW_NAME", .title = "单位", .width = 50, .picker = tovix::basekit::ColumnPicker::Unit}};
}

} // namespace tovix::documents
