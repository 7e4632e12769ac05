#pragma once
// The stock the generated movements leave: every approved movement is kept
// with its time, then replayed in time order as the approval step would have
// moved the stock rows (D1802, per item and warehouse in base units) and the
// item totals (D1801 KC, MONEY and the average cost DJ per base unit).
//
// The average cost is the moving average: an incoming movement adds its
// quantity and cost value, and the cost becomes value / quantity while the
// item's stock is above zero; an outgoing one takes its quantity at the
// current cost and leaves the cost as it is. Transfers move quantity between
// warehouses and leave the item's totals alone. A count moves its row by its
// difference, in or out at the current cost.
//
// The opening stock of a row is the quantity drawn for it, raised where the
// movements would take the row below zero at some time.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tovix::demo {

class StockLedger {
public:
    // Movement times: seconds since some day, comparable.
    using Time = std::int64_t;
    static Time at(std::int64_t julianDay, int secondsOfDay) { return julianDay * 86400 + secondsOfDay; }

    explicit StockLedger(int warehouses) : warehouses_(warehouses) {}

    // A new item with its opening cost per base unit; returns its index.
    int addItem(double cost);
    // The quantity drawn as a row's opening stock.
    void setOpening(int item, int warehouse, double quantity);

    // A value the replay fills (the cost value of a movement or the sum of
    // several); read it back with value() after settle().
    int newSlot();
    double value(int slot) const { return values_[std::size_t(slot)]; }

    // Incoming at a cost value.
    void in(Time when, int item, int warehouse, double quantity, double money);
    // Incoming at the item's current cost; the value goes to slot.
    void inAtCost(Time when, int item, int warehouse, double quantity, int slot);
    // Incoming at a share of a slot's value (filled by an earlier movement).
    void inShareOf(Time when, int item, int warehouse, double quantity, int from, double share);
    // Outgoing at the item's current cost; the value goes to slot and is added
    // to sum (either may be -1).
    void out(Time when, int item, int warehouse, double quantity, int slot = -1, int sum = -1);
    // From one warehouse to another; the value at the current cost goes to
    // slot (may be -1).
    void transfer(Time when, int item, int from, int to, double quantity, int slot = -1);
    // No movement: the value of a quantity at the item's current cost goes
    // to slot (the price a document not yet approved was saved with).
    void price(Time when, int item, double quantity, int slot);
    // A count of a row: the difference (gain above 0, loss below) comes in or
    // goes out at the item's current cost, its signed value to slot; the
    // row's book stock before it goes to stockSlot.
    void count(Time when, int item, int warehouse, double difference, int slot, int stockSlot);

    // Replays the movements in time order (movements of one time in the
    // order they were added).
    void settle();

    int items() const { return int(cost_.size()); }
    int warehouses() const { return warehouses_; }
    double opening(int item, int warehouse) const { return opening_[row(item, warehouse)]; }
    double openingCost(int item) const { return cost_[std::size_t(item)]; }
    double stock(int item, int warehouse) const { return stock_[row(item, warehouse)]; }
    double totalStock(int item) const { return totalKc_[std::size_t(item)]; }
    double totalMoney(int item) const { return totalMoney_[std::size_t(item)]; }
    double averageCost(int item) const { return averageCost_[std::size_t(item)]; }

private:
    enum class Kind : std::uint8_t { In, InAtCost, InShare, Out, Transfer, Price, Count };
    struct Move {
        Time when;
        std::int32_t item;
        std::int16_t warehouse, to;
        Kind kind;
        double quantity;
        double money; // In: the value; InShare: the share
        std::int32_t slot, sum; // Count: sum is the stock slot
    };
    std::size_t row(int item, int warehouse) const { return std::size_t(item) * std::size_t(warehouses_) + std::size_t(warehouse); }
    void add(const Move &m) { moves_.push_back(m); }

    int warehouses_;
    std::vector<double> cost_, opening_, stock_;
    std::vector<double> totalKc_, totalMoney_, averageCost_;
    std::vector<double> values_;
    std::deque<Move> moves_; // grows without moving what it holds
};

} // namespace tovix::demo
