#include "cashier/payment/totals_panel.h"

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

std::array<QString, 7> totalsPanelTexts(const QString &caption, const Payment &pay, int width, int decimals)
{
    struct Line {
        QString prefix;
        double amount;
    };
    const std::array<Line, 7> lines{{
        {.prefix = caption + QStringLiteral("  "), .amount = pay.due},
        {.prefix = QStringLiteral("抹  零  "), .amount = pay.writeOff},
        {.prefix = QStringLiteral("现金券  "), .amount = pay.coupon},
        {.prefix = QStringLiteral("储值卡  "), .amount = pay.storedValue},
        {.prefix = QStringLiteral("银  联  "), .amount = pay.bankCard},
        {.prefix = QStringLiteral("现  金  "), .amount = pay.cash},
        {.prefix = QStringLiteral("找  零  "), .amount = pay.change},
    }};
    std::array<QString, 7> out;
    for (size_t i = 0; i < lines.size(); ++i)
        out[i] = lines[i].prefix + text::formatFixed(lines[i].amount, width, decimals);
    return out;
}

} // namespace tovix::cashier
