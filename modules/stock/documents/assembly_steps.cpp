#include "modules/stock/documents/assembly_steps.h"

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
    if (headQuantityRefusal(quantity))
        return std::nullopt;
    return HeadTotals{tovix::text::floatToStr(linesAmount), tovix::text::floatToStr(linesAmount / quantity)};
}

HeadTotals runningHeadTotals(double linesAmount, double lineAmountNow, double lineAmountBefore, double quantity)
{
    const double money = linesAmount + lineAmountNow - lineAmountBefore;
    return {tovix::text::floatToStr(money), quantity == 0 ? QString() : tovix::text::floatToStr(money / quantity)};
}

std::optional<QString> subItemRefusal(const QString &lineItem, const QString &mainItem)
{
    if (lineItem.trimmed().toUpper() != mainItem.trimmed().toUpper())
        return std::nullopt;
    return QStringLiteral("组装或折分子项不能和主项相同");
}

} // namespace tovix::stock
