#pragma once
// The looks the trade documents' line grids share: the quantity in blue, the
// amounts in green, bold and summed in the footer.
#include "platform/basekit/forms/column_description.h"
#include "platform/widgets/support/delphi_color.h"

namespace tovix::trade {

// The quantity SL, summed with two decimals.
inline tovix::basekit::ColumnDescription blueQuantity(const char *title = "数量")
{
    return {.field = "SL",
            .title = title,
            .width = 70,
            .footerSum = true,
            .footerFormat = "0.00",
            .fontColour = tovix::widgets::dc::clBlue,
            .bold = true};
}

// An amount, summed in footerFormat ("" the shortest text).
inline tovix::basekit::ColumnDescription greenAmount(const char *field, const char *title,
                                                     const char *footerFormat = "")
{
    return {.field = field,
            .title = title,
            .width = 80,
            .footerSum = true,
            .footerFormat = footerFormat,
            .fontColour = tovix::widgets::dc::clGreen,
            .bold = true};
}

} // namespace tovix::trade
