// The totals panel's rows, fitted font and amount lines.
#include "cashier/payment/totals_panel.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace tovix::cashier;

TEST(TotalsPanel, RowsFontAndTexts)
{
    EXPECT_EQ(totalsPanelRows({true, false, false, false, false, true}), 5);
    EXPECT_EQ(totalsPanelRows({true, true, true, true, true, true}), 9);

    // A line twice the size in pixels: the largest size whose line stays below the row.
    const auto twice = [](int size) { return 2 * size; };
    struct Case {
        int rowHeight, size;
    } cases[] = {{40, 19}, {41, 20}, {15, 7}, {2, 6}, {100000, 399}};
    for (const Case &c : cases)
        EXPECT_EQ(fittedFontSize(c.rowHeight, twice), c.size) << c.rowHeight;

    const std::array<QString, 7> pay = {"     95.00", "0.00", "      0.00", "  20.00", "0", "80.00", "5.00"};
    const std::array<QString, 7> expected = {"应  收  95.00", "抹  零   0.00", "现金券   0.00", "储值卡  20.00",
                                             "银  联   0.00", "现  金  80.00", "找  零   5.00"};
    EXPECT_EQ(totalsPanelTexts(QStringLiteral("应  收"), pay, 2), expected);
    // Wider amounts widen every line; no decimals with 0.
    const std::array<QString, 7> big = {"1234.5", "", "", "", "", "1300", "65.5"};
    EXPECT_EQ(totalsPanelTexts(QStringLiteral("充  值"), big, 0)[0], QStringLiteral("充  值    1235"));
    EXPECT_EQ(totalsPanelTexts(QStringLiteral("充  值"), big, 0)[6], QStringLiteral("找  零      66"));
}
