#pragma once
// The assembly's and split's own rules, as plain functions: the head's
// totals kept from the lines, the head quantity and a line item against the
// main item. Their editors wire these to the head's labels.
#include <QString>
#include <optional>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::stock {

// The head's total cost and unit cost as their labels show them (general
// decimal form, up to 15 significant digits).
struct HeadTotals {
    QString money;
    QString price;
};

// "数量必须大于0" for a head quantity not above 0 (it cannot be divided by,
// and a negative one gives a negative unit cost), else nothing.
std::optional<QString> headQuantityRefusal(double quantity);

// The totals from the lines' amounts: the sum, and the sum over the head
// quantity; none while the quantity is refused.
std::optional<HeadTotals> headTotals(double linesAmount, double quantity);

// The running totals while a line is typed: the lines' sum with the line's
// amount now in place of the one it had; no unit cost (empty: its label
// keeps its text) while the head quantity is 0.
HeadTotals runningHeadTotals(double linesAmount, double lineAmountNow, double lineAmountBefore, double quantity);

// "组装或折分子项不能和主项相同" when the line's item is the main item,
// compared trimmed and in upper case; else nothing.
std::optional<QString> subItemRefusal(const QString &lineItem, const QString &mainItem);

// The line checks, from the first line, the current line not dropped: a line
// without an item, a quantity not above 0, a line of the main item. The
// refusal's text, or empty; the cursor ends on the refused line.
QString assemblyLinesRefusal(tovix::data::ClientDataSet &lines, const QString &mainItem);

// "请从单位列表中选择主商品的单位!": the head's unit row is not one of the main item's.
QString mainUnitText();
// The query that finds the unit row adw of the item: the item's name, the
// unit's code and name.
QString mainUnitSql(int adw, const QString &item);

} // namespace tovix::stock
