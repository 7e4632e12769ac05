#include "cashier/payment/totals_panel.h"

#include "cashier/payment/payment_rules.h"
#include "platform/text/delphi_format.h"

#include <algorithm>

namespace tovix::cashier {

int totalsPanelRows(const std::array<bool, 6> &shown)
{
    return 3 + int(std::count(shown.begin(), shown.end(), true));
}

int fittedFontSize(int rowHeight, const std::function<int(int size)> &heightAt)
{
    // A bound against a measure that never reaches the row.
    constexpr int kLargest = 400;
    int size = 7;
    while (size < kLargest && heightAt(size) < rowHeight)
        ++size;
    return std::max(1, size - 1);
}

std::array<QString, 7> totalsPanelTexts(const QString &caption, const std::array<QString, 7> &pay, int decimals)
{
    int width = 0;
    for (const QString &p : pay)
        width = std::max(width, int(p.trimmed().size()));
    const QString prefixes[] = {caption + QStringLiteral("  "), QStringLiteral("抹  零  "),
                                QStringLiteral("现金券  "),     QStringLiteral("储值卡  "),
                                QStringLiteral("银  联  "),     QStringLiteral("现  金  "),
                                QStringLiteral("找  零  ")};
    std::array<QString, 7> out;
    for (size_t i = 0; i < 7; ++i)
        out[i] = prefixes[i] + text::formatFixed(AmountOf(pay[i]), width, decimals);
    return out;
}

} // namespace tovix::cashier
