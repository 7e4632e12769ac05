#pragma once
// The cash documents (cash sales 203, cash purchases 213) without windows:
// the double-quantity rule, the cash sale's cost rule, when a saved document
// is printed, and where "增加商品(F10)" goes.
#include <QString>

namespace tovix::trade {

// The quantity of a double-quantity line: units per case x cases + loose
// units, in four-decimal fixed point (a fraction of a case counts).
double doubleQuantity(double perCase, double cases, double loose);

// The cash sale's cost rule for document number: every line's cost price is
// the item's average cost x the unit's factor, whatever the grid held.
QString costRuleSql(const QString &number);

// A document is printed after its save when the box is ticked, the server
// answered "Y" and it is new or copied (not an edit).
bool printsAfterSave(bool autoPrint, bool saved, const QString &entryMode);

// "增加商品(F10)": what the action does.
enum class NewItemRoute {
    ReadOnlyRefused, // "单据为只读，请先运行 增加 或 修改 单据才可以增加商品!"
    RightRefused,    // "您必须拥有增加商品的权限才可进入商品增加模块!"
    FullCard,        // GPARAM23 "1": the full card, nothing added to the lines
    QuickCard,       // "0", "2": a quick card appends its line
    Nothing,         // any other value
};
NewItemRoute newItemRoute(const QString &entryMode, bool priceChangeRight, const QString &gparam23);
QString newItemRefusal(NewItemRoute route);

} // namespace tovix::trade
