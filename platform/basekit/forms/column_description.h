#pragma once
// One column of a grid, described with designated initialisers, so each value
// stands next to its name:
//
//   {.field = "SL", .title = "数量", .width = 70, .zeroEmpty = true, .footerSum = true}
//
// The list, line, picker, log and report grids describe their columns so and
// put them on the grid with setColumns (grid_columns.h).
#include <cstdint>

namespace tovix::basekit {

// The picker a line grid's column opens: the item picker (or what takes its
// place, a source-line picker), the unit picker or the price picker.
enum class ColumnPicker { None, Item, Unit, Price };

struct ColumnDescription {
    const char *field = "";
    const char *title = "";  // "销售价格|零售": two title levels
    bool visible = true;
    bool checkboxes = false;
    const char *format = ""; // display format of numbers and dates ("" the field's)
    int width = 90;
    bool centred = false;
    bool readOnly = false;       // never typed in
    // Not typed in on a line grid (its Tag 1): the entry form locks it in its
    // modes and greys it; a rule of the form may lift the mark at run time.
    bool notTyped = false;
    bool hideDuplicates = false; // shown only where it differs from the row above
    bool zeroEmpty = false;      // a zero amount drawn empty
    // The sum in the footer, in its number pattern, of footerField ("" the
    // column's own).
    bool footerSum = false;
    const char *footerFormat = "";
    const char *footerField = "";
    std::uint32_t fontColour = 0; // $BBGGRR; 0 the grid's
    std::uint32_t colour = 0;     // background, $BBGGRR; 0 the grid's
    bool bold = false;
    bool titleButton = true; // a title click sorts (with the grid's sorting on)
    ColumnPicker picker = ColumnPicker::None; // the form hangs the picker of its role
};

} // namespace tovix::basekit
