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

    const Payment pay{.due = 95, .storedValue = 20, .cash = 80, .change = 5};
    const std::array<QString, 7> expected = {"应  收  95.00", "抹  零   0.00", "现金券   0.00", "储值卡  20.00",
                                             "银  联   0.00", "现  金  80.00", "找  零   5.00"};
    EXPECT_EQ(totalsPanelTexts(QStringLiteral("应  收"), pay, 5, 2), expected);
    // Each line shows its own amount.
    const Payment each{.due = 1, .writeOff = 2, .coupon = 3, .storedValue = 4, .bankCard = 5, .cash = 6, .change = 7};
    const std::array<QString, 7> eachLine = {"应  收  1", "抹  零  2", "现金券  3", "储值卡  4",
                                             "银  联  5", "现  金  6", "找  零  7"};
    EXPECT_EQ(totalsPanelTexts(QStringLiteral("应  收"), each, 1, 0), eachLine);
    // Wider amounts widen every line; no decimals with 0.
    const Payment big{.due = 1234.5, .cash = 1300, .change = 65.5};
    EXPECT_EQ(totalsPanelTexts(QStringLiteral("充  值"), big, 6, 0)[0], QStringLiteral("充  值    1235"));
    EXPECT_EQ(totalsPanelTexts(QStringLiteral("充  值"), big, 6, 0)[6], QStringLiteral("找  零      66"));
}
