/*
 * Records the demo's stock movements and replays them once in settle(). Movements from the public
 * adders go into a deque, are sorted by time with ties kept in the order added, and are then
 * walked twice. The first pass handles quantities per item-and-warehouse row and raises openings
 * that would go below zero. The second keeps each item's moving average cost and fills the value
 * slots. Items and openings must be added before settle(), which also drops the recorded
 * movements.
 */
#include "tools/tovix-demo-data/stock_ledger.h"

#include <algorithm>
#include <utility>

namespace tovix::demo {

// Rows are laid out item by item, warehouses_ per item, so each new item appends warehouses_ zero
// openings; with 2 warehouses item 1 owns rows 2 and 3.
int StockLedger::addItem(double cost)
{
    cost_.push_back(cost);
    opening_.resize(opening_.size() + size_t(warehouses_), 0);
    return int(cost_.size()) - 1;
}

// The item must already have been added, since the row is indexed with operator[] and no bounds
// check.
void StockLedger::setOpening(int item, int warehouse, double quantity) { opening_[row(item, warehouse)] = quantity; }

// Slots start at 0 and the replay adds to them; only a count's stock slot is first set rather than
// added to.
int StockLedger::newSlot()
{
    values_.push_back(0);
    return int(values_.size()) - 1;
}

void StockLedger::in(Time when, int item, int warehouse, double quantity, double money)
{
    add({when, item, std::int16_t(warehouse), -1, Kind::In, quantity, money, -1, -1});
}

void StockLedger::inAtCost(Time when, int item, int warehouse, double quantity, int slot)
{
    add({when, item, std::int16_t(warehouse), -1, Kind::InAtCost, quantity, 0, slot, -1});
}

void StockLedger::inShareOf(Time when, int item, int warehouse, double quantity, int from, double share)
{
    add({when, item, std::int16_t(warehouse), -1, Kind::InShare, quantity, share, from, -1});
}

void StockLedger::out(Time when, int item, int warehouse, double quantity, int slot, int sum)
{
    add({when, item, std::int16_t(warehouse), -1, Kind::Out, quantity, 0, slot, sum});
}

void StockLedger::transfer(Time when, int item, int from, int to, double quantity, int slot)
{
    add({when, item, std::int16_t(from), std::int16_t(to), Kind::Transfer, quantity, 0, slot, -1});
}

void StockLedger::price(Time when, int item, double quantity, int slot)
{
    add({when, item, 0, -1, Kind::Price, quantity, 0, slot, -1});
}

void StockLedger::count(Time when, int item, int warehouse, double difference, int slot, int stockSlot)
{
    add({when, item, std::int16_t(warehouse), -1, Kind::Count, difference, 0, slot, stockSlot});
}

void StockLedger::settle()
{
    // By time, then in the order added.
    std::vector<std::pair<Time, std::uint32_t>> keys;
    // Pairing each time with its index means ties sort by the order added.
    keys.reserve(moves_.size());
    for (size_t i = 0; i < moves_.size(); ++i)
        keys.emplace_back(moves_[i].when, std::uint32_t(i));
    std::sort(keys.begin(), keys.end());
    std::vector<const Move *> order;
    order.reserve(keys.size());
    for (const auto &k : keys)
        order.push_back(&moves_[k.second]);
    // Releases the keys' memory; only the pointer order is used from here on.
    keys = {};

    // Quantities first: an opening stock the movements would take below zero
    // is raised to what they take at their lowest point.
    std::vector<double> running(opening_.size(), 0), lowest(opening_.size(), 0);
    // running is each row's change from the movements alone, starting at 0, and lowest is its
    // minimum, also starting at 0, so a row that never dips leaves lowest at 0.
    auto move = [&](size_t r, double q) {
        running[r] += q;
        lowest[r] = std::min(lowest[r], running[r]);
    };
    std::vector<std::pair<std::int32_t, size_t>> books; // counts' stock slots and rows
    for (const Move *p : order) {
        const Move &m = *p;
        const size_t r = row(m.item, m.warehouse);
        switch (m.kind) {
        case Kind::Count:
            // The book stock before the count is stored without the opening, which is not final
            // yet; the raised opening is added after the pass.
            values_[size_t(m.sum)] = running[r];
            books.emplace_back(m.sum, r);
            move(r, m.quantity);
            break;
        case Kind::Out:
            move(r, -m.quantity);
            break;
        case Kind::Transfer:
            move(r, -m.quantity);
            move(row(m.item, m.to), m.quantity);
            break;
        case Kind::Price:
            break;
        // In, InAtCost and InShare all add their quantity to the row.
        default:
            move(r, m.quantity);
        }
    }
    stock_.resize(opening_.size());
    for (size_t r = 0; r < opening_.size(); ++r) {
        // Raise the opening to cover the deepest shortfall: opening 10 with -15 then +10 gives
        // lowest -15, so the opening becomes 15 and the stock 15 - 15 + 10 = 10.
        opening_[r] = std::max(opening_[r], -lowest[r]);
        stock_[r] = opening_[r] + running[r];
    }
    // Completes each count's book stock with the final opening: 4 out before the count and opening
    // 10 give -4 + 10 = 6.
    for (const auto &[slot, r] : books)
        values_[size_t(slot)] += opening_[r];

    // Then the costs, item by item over all warehouses.
    totalKc_.assign(cost_.size(), 0);
    totalMoney_.assign(cost_.size(), 0);
    averageCost_ = cost_;
    // Totals start from the openings of all the item's warehouses at the opening cost, and the
    // average starts as that cost.
    for (size_t i = 0; i < cost_.size(); ++i) {
        for (int k = 0; k < warehouses_; ++k)
            totalKc_[i] += opening_[row(int(i), k)];
        totalMoney_[i] = totalKc_[i] * cost_[i];
    }
    auto incoming = [&](size_t item, double q, double money) {
        totalKc_[item] += q;
        totalMoney_[item] += money;
        // The average is only recomputed while the total is above zero, so an item at zero or
        // below keeps its last cost.
        if (totalKc_[item] > 0)
            averageCost_[item] = totalMoney_[item] / totalKc_[item];
    };
    for (const Move *p : order) {
        const Move &m = *p;
        const auto item = size_t(m.item);
        switch (m.kind) {
        case Kind::In:
            incoming(item, m.quantity, m.money);
            break;
        // Valued at the current average, so the average does not change: 2 at cost 3 adds 6 and
        // the cost stays 3.
        case Kind::InAtCost: {
            const double v = m.quantity * averageCost_[item];
            values_[size_t(m.slot)] += v;
            incoming(item, m.quantity, v);
            break;
        }
        // The source slot must already have been filled by a movement earlier in the order, either
        // at an earlier time or at the same time and added before.
        case Kind::InShare:
            incoming(item, m.quantity, values_[size_t(m.slot)] * m.money);
            break;
        // Goes out at the current average and leaves it unchanged; the value goes to slot and to
        // sum, each only when it is not -1.
        case Kind::Out: {
            const double v = m.quantity * averageCost_[item];
            totalKc_[item] -= m.quantity;
            totalMoney_[item] -= v;
            if (m.slot >= 0)
                values_[size_t(m.slot)] += v;
            if (m.sum >= 0)
                values_[size_t(m.sum)] += v;
            break;
        }
        // A gain comes in at the current average, and a loss leaves like an outgoing movement with
        // a negative value in slot; either way the average stays.
        case Kind::Count: {
            const double v = m.quantity * averageCost_[item];
            values_[size_t(m.slot)] += v;
            if (m.quantity > 0)
                incoming(item, m.quantity, v);
            else {
                totalKc_[item] += m.quantity;
                totalMoney_[item] += v;
            }
            break;
        }
        // These only record a value, the quantity at the current average; the totals are
        // untouched.
        case Kind::Transfer:
        case Kind::Price:
            if (m.slot >= 0)
                values_[size_t(m.slot)] += m.quantity * averageCost_[item];
            break;
        }
    }
    // Clears the movements, so each one is replayed only once.
    moves_ = {};
}

} // namespace tovix::demo
