// The opening stock's arithmetic without a window: the average price the list
// shows and what typing into the card's numbers changes.
#include "modules/stock/opening/opening_stock_logic.h"

#include <gtest/gtest.h>

using namespace tovix::stock;

namespace {

// The cases expect amount divided by quantity only when the amount is above zero and the quantity
// is not zero: 25 over 10 gives 2.5, while a zero quantity or a zero or negative amount gives
// none; a negative quantity still divides, so 6 over -2 gives -3.
TEST(OpeningStockLogic, TheAveragePriceNeedsAnAmountAboveZeroAndAQuantity)
{
    struct Case {
        double amount, quantity;
        std::optional<double> average;
    };
    const Case cases[] = {
        {25, 10, 2.5}, {8, 0, std::nullopt}, {0, 4, std::nullopt}, {-3, 4, std::nullopt}, {6, -2, -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.amount << " / " << c.quantity);
        EXPECT_EQ(openingAverage(c.amount, c.quantity), c.average);
    }
}

// Typing a quantity or a price is expected to set the amount to their product (3 × 2.5 = 7.5), and
// typing an amount to set the price to amount over quantity (10 / 4 = 2.5); a zero, blank or
// unreadable operand changes nothing.
TEST(OpeningStockLogic, TypingSetsTheAmountOrThePriceOrNothing)
{
    struct Case {
        OpeningTyped typed;
        const char *quantity, *price, *amount;
        std::optional<bool> setsAmount; // none: nothing changes
        double value;
    };
    const Case cases[] = {
        {OpeningTyped::Quantity, "3", "2.5", "0", true, 7.5},
        {OpeningTyped::Price, "4", "1.25", "0", true, 5},
        {OpeningTyped::Amount, "4", "0", "10", false, 2.5},
        {OpeningTyped::Amount, "0", "2", "10", std::nullopt, 0}, // no quantity to divide by
        {OpeningTyped::Amount, "", "2", "10", std::nullopt, 0},
        {OpeningTyped::Quantity, "3", "", "9", std::nullopt, 0},
        {OpeningTyped::Price, "x", "2", "9", std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.typed) << " " << c.quantity << " " << c.price << " " << c.amount);
        const auto change = openingTyping(c.typed, c.quantity, c.price, c.amount);
        // Asserted rather than expected, so a mismatch ends the case before *c.setsAmount is read
        // from an empty optional.
        ASSERT_EQ(change.has_value(), c.setsAmount.has_value());
        if (change) {
            EXPECT_EQ(change->amount, *c.setsAmount);
            EXPECT_DOUBLE_EQ(change->value, c.value);
        }
    }
}

} // namespace
