/*
 * Checks StockLedger on a small ledger of two items and two warehouses. Each test records
 * movements, settles, and compares the openings, row stocks, item totals, average cost and slot
 * values with numbers worked out by hand. The table cases each run on a fresh ledger, so they
 * share no state.
 */
#include "tools/tovix-demo-data/stock_ledger.h"

#include <functional>
#include <gtest/gtest.h>

using tovix::demo::StockLedger;

namespace {

// Two warehouses, item 0 with 10 in each at a cost of 2, item 1 with 4 in the
// first at a cost of 5.
StockLedger twoItems()
{
    StockLedger l(2);
    l.setOpening(l.addItem(2), 0, 10);
    l.setOpening(0, 1, 10);
    l.setOpening(l.addItem(5), 0, 4);
    return l;
}

// Days count from a fixed base day and fall at noon unless an hour is given, so a larger n is
// always a later time.
StockLedger::Time day(int n, int hour = 12) { return StockLedger::at(2460000 + n, hour * 3600); }

} // namespace

TEST(StockLedger, ReplaysTheMovementsInTimeOrderAtTheMovingAverage)
{
    // Each case records its movements and gives item 0's expected figures after settle().
    struct Case {
        const char *name;
        std::function<void(StockLedger &)> moves;
        double opening0, stock0, stock1; // item 0: warehouse 0 opening, both warehouses' stock
        double kc, money, cost;          // item 0's totals
    };
    const Case cases[] = {
        {"nothing moves", [](StockLedger &) {}, 10, 10, 10, 20, 40, 2},
        {"incoming at its value", [](StockLedger &l) { l.in(day(1), 0, 0, 20, 80); }, 10, 30, 10, 40, 120, 3},
        {"outgoing at the average",
         [](StockLedger &l) {
             l.in(day(1), 0, 0, 20, 80);
             l.out(day(2), 0, 1, 4);
         },
         10, 30, 6, 36, 108, 3},
        // Added later but earlier in time: the issue goes out at the old cost.
        {"time order, not the order added",
         [](StockLedger &l) {
             // The replay puts the out first: 10 leave at cost 2, leaving 10 worth 20, then 20
             // worth 80 arrive, giving 30 worth 100.
             l.in(day(2), 0, 0, 20, 80);
             l.out(day(1), 0, 0, 10);
         },
         10, 20, 10, 30, 100, 100.0 / 30},
        {"a row taken below zero gets the shortfall as opening",
         [](StockLedger &l) {
             // Warehouse 0 reaches -15, so its opening becomes 15. Totals start at 25 worth 50,
             // lose 15 at 2 and gain 10 worth 20, ending at 20 worth 40.
             l.out(day(1), 0, 0, 15);
             l.in(day(2), 0, 0, 10, 20);
         },
         15, 10, 10, 20, 40, 2},
        {"stock at zero keeps its cost",
         [](StockLedger &l) {
             // Both rows reach zero, so the average is not recomputed and stays 2.
             l.out(day(1), 0, 0, 10);
             l.out(day(1), 0, 1, 10);
         },
         10, 0, 0, 0, 0, 2},
        {"a transfer moves rows, not totals", [](StockLedger &l) { l.transfer(day(1), 0, 0, 1, 7); }, 10, 3, 17, 20, 40,
         2},
        {"made from item 1 at its cost",
         [](StockLedger &l) {
             // Item 1 gives 2 at cost 5, adding 10 to head, and item 0 takes 5 at all of it,
             // ending at 25 worth 50.
             const int head = l.newSlot();
             l.out(day(1), 1, 0, 2, -1, head);
             l.inShareOf(day(1), 0, 0, 5, head, 1.0);
         },
         10, 15, 10, 25, 50, 2},
        {"an item split into item 0",
         [](StockLedger &l) {
             // 4 of item 1 at 5 put 20 in head; half of it values 10 of item 0, giving 30 worth
             // 50.
             const int head = l.newSlot();
             l.out(day(1), 1, 0, 4, head);
             l.inShareOf(day(1), 0, 0, 10, head, 0.5);
         },
         10, 20, 10, 30, 50, 50.0 / 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StockLedger l = twoItems();
        c.moves(l);
        l.settle();
        EXPECT_DOUBLE_EQ(l.opening(0, 0), c.opening0);
        EXPECT_DOUBLE_EQ(l.stock(0, 0), c.stock0);
        EXPECT_DOUBLE_EQ(l.stock(0, 1), c.stock1);
        EXPECT_DOUBLE_EQ(l.totalStock(0), c.kc);
        EXPECT_NEAR(l.totalMoney(0), c.money, 1e-9);
        EXPECT_NEAR(l.averageCost(0), c.cost, 1e-9);
    }
}

TEST(StockLedger, SlotsTakeTheCostAtTheirTime)
{
    StockLedger l = twoItems();
    const int before = l.newSlot(), issued = l.newSlot(), back = l.newSlot(), moved = l.newSlot();
    l.price(day(1), 0, 3, before);            // saved, not approved: 3 at 2
    l.in(day(2), 0, 0, 20, 80);               // cost 3 from now on
    l.out(day(3), 0, 0, 5, issued);           // 5 at 3
    l.inAtCost(day(4), 0, 0, 2, back);        // 2 at 3, the cost stays
    l.transfer(day(5), 0, 0, 1, 4, moved);    // 4 at 3
    l.settle();
    EXPECT_DOUBLE_EQ(l.value(before), 6);
    EXPECT_DOUBLE_EQ(l.value(issued), 15);
    EXPECT_DOUBLE_EQ(l.value(back), 6);
    EXPECT_DOUBLE_EQ(l.value(moved), 12);
    EXPECT_DOUBLE_EQ(l.averageCost(0), 3);
    // 40 after the incoming, less 5 out, plus 2 back; the transfer leaves the total alone.
    EXPECT_DOUBLE_EQ(l.totalStock(0), 37);
}

TEST(StockLedger, CountsCorrectTheirRowFromTheBookStockAtTheirTime)
{
    struct Case {
        const char *name;
        double difference;
        double book, value, opening0, stock0, kc, money;
    };
    // Warehouse 0 holds 10 at 2 and gives 4 away on day 1; the count is on day 2.
    const Case cases[] = {
        {"nothing found different", 0, 6, 0, 10, 6, 16, 32},
        {"a gain comes in at the average", 3, 6, 6, 10, 9, 19, 38},
        {"a loss goes out at the average", -2, 6, -4, 10, 4, 14, 28},
        // The book stock holds the opening raised for the loss.
        {"a loss beyond the stock", -9, 9, -18, 13, 0, 10, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StockLedger l = twoItems();
        // The count's signed value goes to value, and the row's book stock before the count goes
        // to book.
        const int value = l.newSlot(), book = l.newSlot();
        l.out(day(1), 0, 0, 4);
        // With -9 the row would fall to -13, so the opening rises to 13, book is -4 + 13 = 9, and
        // the loss leaves at 2 for -18.
        l.count(day(2), 0, 0, c.difference, value, book);
        l.settle();
        EXPECT_DOUBLE_EQ(l.value(book), c.book);
        EXPECT_DOUBLE_EQ(l.value(value), c.value);
        EXPECT_DOUBLE_EQ(l.opening(0, 0), c.opening0);
        EXPECT_DOUBLE_EQ(l.stock(0, 0), c.stock0);
        EXPECT_DOUBLE_EQ(l.totalStock(0), c.kc);
        EXPECT_NEAR(l.totalMoney(0), c.money, 1e-9);
        // Counts move stock at the current average, so the cost stays 2 in every case.
        EXPECT_DOUBLE_EQ(l.averageCost(0), 2);
    }
}
