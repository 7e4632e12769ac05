/*
 * Plain checks and figures for the assembly and split editors, in four groups. A head-quantity
 * refusal that headTotals reuses before it divides. Running totals recomputed while a line's
 * amount changes. A walk over the line dataset that returns the first refusal. The query that
 * looks up the main item's unit row.
 */
#include "modules/stock/documents/assembly_steps.h"

#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/text/delphi_format.h"

namespace tovix::stock {

std::optional<QString> headQuantityRefusal(double quantity)
{
    if (quantity > 0)
        return std::nullopt;
    return QStringLiteral("数量必须大于0");
}

std::optional<HeadTotals> headTotals(double linesAmount, double quantity)
{
    // Dividing only after the refusal passes means a quantity of 0 or below gives no totals
    // instead of an infinite or negative unit cost; e.g. amount 30 and quantity 4 give "30" and
    // "7.5".
    if (headQuantityRefusal(quantity))
        return std::nullopt;
    return HeadTotals{tovix::text::floatToStr(linesAmount), tovix::text::floatToStr(linesAmount / quantity)};
}

HeadTotals runningHeadTotals(double linesAmount, double lineAmountNow, double lineAmountBefore, double quantity)
{
    // Swaps the line's old amount for its new one in the sum; e.g. sum 100, line was 20 and is now
    // 35, gives money 115.
    const double money = linesAmount + lineAmountNow - lineAmountBefore;
    // Only exactly 0 is spared the division; a negative quantity still yields a negative unit cost
    // here.
    return {tovix::text::floatToStr(money), quantity == 0 ? QString() : tovix::text::floatToStr(money / quantity)};
}

std::optional<QString> subItemRefusal(const QString &lineItem, const QString &mainItem)
{
    if (lineItem.trimmed().toUpper() != mainItem.trimmed().toUpper())
        return std::nullopt;
    return QStringLiteral("组装或折分子项不能和主项相同");
}

QString assemblyLinesRefusal(tovix::data::ClientDataSet &lines, const QString &mainItem)
{
    // Settles the line being edited before first() moves the cursor, so that line is checked
    // rather than lost.
    lines.checkBrowseMode();
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString item = lines.fieldByName(QStringLiteral("WL_ID"))->asString();
        // The checks run in this order on each line, and the walk returns at the first failure,
        // leaving the cursor on that line.
        if (item.trimmed().isEmpty())
            return QStringLiteral("单据明细不可保存空白的商品编号!请将此行删除!");
        if (lines.fieldByName(QStringLiteral("SL"))->asFloat() <= 0)
            return QStringLiteral("数量必须大于0");
        if (const auto refusal = subItemRefusal(item, mainItem))
            return *refusal;
    }
    return {};
}

QString mainUnitText() { return QStringLiteral("请从单位列表中选择主商品的单位!"); }

QString mainUnitSql(int adw, const QString &item)
{
    // The item goes in through QuotedStr and the unit row through sqlInt, so neither is pasted
    // into the statement raw.
    return QStringLiteral("SELECT D1801.WL_NAME, D1003.DW_ID, D1003.DW_NAME FROM D1801DW INNER JOIN D1801 ON "
                          "D1801DW.WL_ID = D1801.WL_ID LEFT OUTER JOIN D1003 ON D1801DW.DW_ID = D1003.DW_ID "
                          "WHERE D1801DW.ADW=%1 AND D1801DW.WL_ID=%2")
        .arg(tovix::basekit::sqlInt(adw), tovix::basekit::QuotedStr(item));
}

} // namespace tovix::stock
