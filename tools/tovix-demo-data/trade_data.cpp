#include "tools/tovix-demo-data/trade_data.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tovix::demo {

namespace {

// Trade documents: each document a head and one insert of its lines. The
// lines that later documents point to (order lines, delivery and receipt
// lines) get their IDs written, so the links are known while writing. What
// the approved ones move goes to the ledger.
class TradeWriter {
public:
    TradeWriter(BatchWriter &w, std::mt19937 &rng, const std::vector<Unit> &units, int warehouses,
                const DemoOptions &o, StockLedger &ledger)
        : w_(w), rng_(rng), shelfRng_(o.seed ^ 0x5f3759dfu), units_(units), warehouses_(warehouses), o_(o),
          t_(o.trade), ledger_(ledger)
    {
    }

    void write()
    {
        if (units_.empty())
            return;
        quotations();
        side(true);
        side(false);
        w_.flush();
    }

    // The approved deliveries (sales) or goods receipts, in date order.
    const std::vector<Settleable> &settleable(bool sales) const { return sales ? deliveries_ : goodsReceipts_; }

private:
    struct Line {
        size_t unit;
        double sl, price;
        int orderLine = 0; // index+1 into orderLines_ when drawn from an order line
    };
    struct OrderLine {
        int id;
        size_t unit;
        double sl, price, sent = 0;
    };
    struct Order {
        QDate date;
        std::string partner;
        std::vector<int> lines; // indexes into orderLines_
    };

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    // count dates over the last days up to yesterday, in order.
    std::vector<QDate> dates(int count)
    {
        std::vector<QDate> d;
        for (int i = 0; i < count; ++i)
            d.push_back(o_.today.addDays(-uniform(1, std::max(1, t_.days))));
        std::sort(d.begin(), d.end());
        return d;
    }
    std::string number(const char *prefix, int n) { return std::string(prefix) + pad(n, 8); }
    std::string partner(bool sales)
    {
        return std::string(sales ? "K" : "G") + pad(uniform(1, std::max(1, sales ? o_.customers : o_.suppliers)), 4);
    }
    std::string warehouse() { return pad(uniform(1, warehouses_), 2); }
    std::string staff() { return pad(uniform(1, 6), 2); }
    // Lines of distinct items, about t_.lines of them.
    std::vector<Line> freeLines(bool sales)
    {
        const int lo = std::max(1, t_.lines / 2), hi = std::max(lo, t_.lines + t_.lines / 2);
        const int n = uniform(lo, hi);
        std::vector<Line> lines;
        std::vector<std::string> items;
        for (int tries = 0; int(lines.size()) < n && tries < n * 4; ++tries) {
            const size_t u = size_t(uniform(0, int(units_.size()) - 1));
            if (std::find(items.begin(), items.end(), units_[u].wlId) != items.end())
                continue;
            items.push_back(units_[u].wlId);
            lines.push_back({u, double(uniform(1, 20)), sales ? units_[u].sj : round2(units_[u].sj * 0.7)});
        }
        return lines;
    }
    double cost(const Unit &u) const { return round2(u.sj * 0.72); }

    // The expiry date of a cash purchase's line, or none. A small set gives
    // every line one, the first of each document within days of today (some
    // already passed); a large one half its lines, a shelf life after the
    // purchase. Drawn apart from the rest, so the set stays as it was.
    std::string expiry(const QDate &bought, size_t line)
    {
        auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(shelfRng_); };
        const bool small = t_.cashPurchases < 50;
        if (small && line == 0)
            return q(dateText(o_.today.addDays(draw(-10, 50))));
        if (!small && draw(0, 1) == 0)
            return "NULL";
        return q(dateText(bought.addDays(small ? draw(90, 720) : draw(30, 540))));
    }

    // Quotations: no state, no delivery date, lines without IDs.
    void quotations()
    {
        const auto when = dates(t_.quotations);
        for (int n = 0; n < t_.quotations; ++n) {
            const std::string noid = number("BJ", n + 1);
            w_.add("INSERT INTO D8100 (NOID, KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE, NOTE, USER_ID) VALUES (" +
                   q(noid) + "," + q(partner(true)) + "," + q(staff()) + ",'01','01'," + q(dateText(when[size_t(n)])) +
                   ",'','ADMIN')");
            std::string values;
            for (const Line &l : freeLines(true)) {
                const Unit &u = units_[l.unit];
                values += std::string(values.empty() ? "" : ",") + "(" + q(noid) + "," + q(u.wlId) + "," +
                          std::to_string(u.adw) + "," + num(l.sl, 0) + "," + num(l.price) + "," +
                          num(round2(l.sl * l.price)) + ",0,'')";
            }
            w_.add("INSERT INTO D8100A (NOID, WL_ID, ADW, SL, DJ, MONEY, ZK, NOTE) VALUES " + values);
        }
    }

    // One side: the orders, then deliveries or receipts (some drawn from the
    // orders), cash sales or purchases, and the returns of approved lines.
    void side(bool sales)
    {
        const int orderCount = sales ? t_.salesOrders : t_.purchaseOrders;
        const char *orderHead = sales ? "D8101" : "D8201";
        const char *orderLines = sales ? "D8101A" : "D8201A";
        orders_.clear();
        orderLines_.clear();
        int lineId = 0;
        const auto orderDates = dates(orderCount);
        for (int n = 0; n < orderCount; ++n) {
            Order order{orderDates[size_t(n)], partner(sales), {}};
            const std::string noid = number(sales ? "XD" : "CD", n + 1);
            // A few suspended orders (the second sales order of the demo).
            const bool suspended = orderCount < 50 ? sales && n == 1 : chance(0.02);
            w_.add(std::string("INSERT INTO ") + orderHead +
                   " (NOID, KH_GYS_ID, YW_ID, FF_ID, SEND_ID, BDATE, JDATE, T, NOTE, USER_ID) VALUES (" + q(noid) +
                   "," + q(order.partner) + "," + q(staff()) + ",'01','01'," + q(dateText(order.date)) + "," +
                   q(dateText(order.date.addDays(7))) + "," + (suspended ? "1" : "0") + ",'','ADMIN')");
            std::string values;
            for (const Line &l : freeLines(sales)) {
                const Unit &u = units_[l.unit];
                orderLines_.push_back({++lineId, l.unit, l.sl, l.price});
                order.lines.push_back(int(orderLines_.size()) - 1);
                values += std::string(values.empty() ? "" : ",") + "(" + std::to_string(lineId) + "," + q(noid) +
                          "," + q(u.wlId) + "," + std::to_string(u.adw) + "," + num(l.sl, 0) + "," +
                          num(l.price) + "," + num(round2(l.sl * l.price)) + ",0,'')";
            }
            w_.add(std::string("SET IDENTITY_INSERT ") + orderLines + " ON;INSERT INTO " + orderLines +
                   " (ID, NOID, WL_ID, ADW, SL, DJ, MONEY, ZK, NOTE) VALUES " + values + ";SET IDENTITY_INSERT " +
                   orderLines + " OFF");
            orders_.push_back(std::move(order));
        }
        w_.flush();

        sourceLineId_ = 0;
        returnCount_ = 0;
        forcedReturn_ = false;
        const int docs = sales ? t_.deliveries : t_.receipts;
        const int cash = sales ? t_.cashSales : t_.cashPurchases;
        const auto docDates = dates(docs);
        // The latest one is drawn from an order, so that even a small set has one.
        for (int n = 0; n < docs; ++n)
            document(sales, false, number(sales ? "FH" : "SH", n + 1), docDates[size_t(n)], n == docs - 1);
        w_.flush();
        const auto cashDates = dates(cash);
        for (int n = 0; n < cash; ++n)
            document(sales, true, number(sales ? "XS" : "XG", n + 1), cashDates[size_t(n)], false);
        w_.flush();
    }

    // A delivery or receipt (cash: a cash sale or purchase) with its lines,
    // and a return of some of them when the document is approved.
    void document(bool sales, bool cash, const std::string &noid, QDate date, bool fromOrder)
    {
        std::string who = partner(sales);
        std::vector<Line> lines;
        // Drawn from an order of that day or earlier with lines still open.
        if (!cash && !orders_.empty() && (chance(t_.fromOrders) || fromOrder)) {
            auto last = std::upper_bound(orders_.begin(), orders_.end(), date,
                                         [](const QDate &d, const Order &o) { return d < o.date; });
            if (last == orders_.begin() && fromOrder) { // no order yet: delivered on the first order's day
                date = orders_.front().date;
                ++last;
            }
            if (last != orders_.begin()) {
                const Order &order = orders_[size_t(uniform(0, int(last - orders_.begin()) - 1))];
                for (int i : order.lines) {
                    OrderLine &ol = orderLines_[size_t(i)];
                    const double open = ol.sl - ol.sent;
                    if (open <= 0)
                        continue;
                    const double sl = chance(0.7) ? open : std::max(1.0, std::floor(open / 2));
                    ol.sent += sl;
                    lines.push_back({ol.unit, sl, ol.price, i + 1});
                }
                if (!lines.empty())
                    who = order.partner;
            }
        }
        if (lines.empty())
            lines = freeLines(sales);
        const std::string ck = warehouse();
        const bool approved = chance(t_.approved);
        const std::string state = approved ? "1,'ADMIN'," + q(stamp(date, 18 * 3600)) : "0,NULL,NULL";
        const char *head = sales ? "D8102" : "D8202";
        const char *lineTable = sales ? "D8102A" : "D8202A";
        double total = 0;
        for (const Line &l : lines)
            total += round2(l.sl * l.price);
        std::string columns = "NOID, C, T, SK, SDATE, KH_GYS_ID, CK_ID, YW_ID, JY_ID, SEND_ID, BDATE, USER_ID, NOTE";
        std::string values = q(noid) + "," + (cash ? "1" : "0") + "," + state + "," + q(who) + "," + q(ck) + "," +
                             q(staff()) + "," + (cash ? q(chance(0.7) ? "1" : "2") : "NULL") + ",'01'," +
                             q(dateText(date)) + ",'ADMIN',''";
        if (!cash) {
            columns += ", TOLMONEY";
            values += "," + num(round2(total));
        }
        if (!sales && !cash) {
            columns += ", GYS_NOID";
            values += "," + q("GH" + noid.substr(2));
        }
        w_.add(std::string("INSERT INTO ") + head + " (" + columns + ") VALUES (" + values + ")");

        // What an approved return takes back of each line.
        struct Taken {
            double sl = 0, money = 0;
        };
        std::vector<Taken> taken(lines.size());
        bool anyReturn = false;
        if (approved)
            for (size_t i = 0; i < lines.size(); ++i)
                if (chance(t_.returned) || (!forcedReturn_ && i == 0)) {
                    taken[i].sl = double(uniform(1, int(lines[i].sl)));
                    taken[i].money = round2(taken[i].sl * lines[i].price);
                    anyReturn = forcedReturn_ = true;
                }
        const bool returnApproved = anyReturn && chance(t_.approved);
        const bool expires = cash && !sales; // cash purchases carry their batches' expiry dates
        std::string lineValues;
        std::vector<int> ids;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            const Unit &u = units_[l.unit];
            ids.push_back(++sourceLineId_);
            const double sl_return = returnApproved ? taken[i].sl : 0;
            const double money_return = returnApproved ? taken[i].money : 0;
            const std::string link = l.orderLine ? std::to_string(orderLines_[size_t(l.orderLine - 1)].id) : "NULL";
            std::string v = "(" + std::to_string(ids.back()) + "," + q(noid) + "," + link + "," + q(u.wlId) + "," +
                            std::to_string(u.adw) + "," + q(ck) + "," + num(l.sl, 0) + ",";
            if (sales)
                v += num(cost(u)) + "," + num(round2(l.sl * cost(u))) + "," + num(l.price) + "," +
                     num(round2(l.sl * l.price));
            else
                v += num(l.price) + "," + num(round2(l.sl * l.price));
            v += "," + num(sl_return, 0) + "," + num(money_return) + ",''";
            if (expires)
                v += "," + expiry(date, i);
            lineValues += (lineValues.empty() ? "" : ",") + v + ")";
        }
        const std::string link = sales ? "D8101AID" : "D8201AID";
        const std::string figures = sales ? "DJ, MONEY, SJ, SMONEY" : "DJ, MONEY";
        w_.add(std::string("SET IDENTITY_INSERT ") + lineTable + " ON;INSERT INTO " + lineTable + " (ID, NOID, " +
               link + ", WL_ID, ADW, CK_ID, SL, " + figures + ", SL_RETURN, sl_return_money, NOTE" +
               (expires ? ", JDATE" : "") + ") VALUES " + lineValues + ";SET IDENTITY_INSERT " + lineTable + " OFF");
        if (approved) {
            // Deliveries take the stock out, receipts bring it in at their price.
            const auto when = StockLedger::at(date.toJulianDay(), 18 * 3600);
            for (const Line &l : lines) {
                const Unit &u = units_[l.unit];
                if (sales)
                    ledger_.out(when, u.item, std::stoi(ck) - 1, l.sl * u.abase);
                else
                    ledger_.in(when, u.item, std::stoi(ck) - 1, l.sl * u.abase, round2(l.sl * l.price));
            }
        }
        const double setOff = anyReturn ? returnOf(sales, who, ck, date, lines, taken, ids, returnApproved) : 0;
        if (approved && !cash)
            (sales ? deliveries_ : goodsReceipts_).push_back({noid, who, date, round2(total - setOff)});
    }

    // What the return sets off (approved, to the set-off account '0').
    template <class Taken>
    double returnOf(bool sales, const std::string &who, const std::string &ck, const QDate &from,
                  const std::vector<Line> &lines, const std::vector<Taken> &taken, const std::vector<int> &ids,
                  bool approved)
    {
        const std::string noid = number(sales ? "XT" : "CT", ++returnCount_);
        const QDate yesterday = o_.today.addDays(-1);
        const QDate date = std::min(from.addDays(uniform(0, 10)), yesterday);
        const std::string state = approved ? "1,'ADMIN'," + q(stamp(date, 19 * 3600)) : "0,NULL,NULL";
        const char *account = "";
        w_.add(std::string("INSERT INTO ") + (sales ? "D8103" : "D8203") +
               " (NOID, T, SK, SDATE, KH_GYS_ID, CK_ID, YW_ID, JY_ID, BDATE, USER_ID, NOTE) VALUES (" + q(noid) + "," +
               state + "," + q(who) + "," + q(ck) + "," + q(staff()) + "," + q(account = chance(0.5) ? "0" : "1") +
               "," + q(dateText(date)) + ",'ADMIN','')");
        double setOff = 0;
        std::string values;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (taken[i].sl <= 0)
                continue;
            const Unit &u = units_[lines[i].unit];
            const double sl = taken[i].sl;
            // Sales returns: the sale price of the source line and the cost;
            // purchase returns: the purchase price and the list price.
            const double dj = sales ? cost(u) : lines[i].price, sj = sales ? lines[i].price : u.sj;
            values += std::string(values.empty() ? "" : ",") + "(" + q(noid) + "," + std::to_string(ids[i]) + "," +
                      q(u.wlId) + "," + std::to_string(u.adw) + "," + q(ck) + "," + num(sl, 0) + "," + num(dj) + "," +
                      num(round2(sl * dj)) + "," + num(sj) + "," + num(round2(sl * sj)) + ",'')";
            setOff += round2(sl * sj);
        }
        w_.add(std::string("INSERT INTO ") + (sales ? "D8103A (NOID, D8102AID" : "D8203A (NOID, D8202AID") +
               ", WL_ID, ADW, CK_ID, SL, DJ, MONEY, SJ, SMONEY, NOTE) VALUES " + values);
        if (!approved)
            return 0;
        // Sales returns come back at their cost, purchase returns go out.
        const auto when = StockLedger::at(date.toJulianDay(), 19 * 3600);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (taken[i].sl <= 0)
                continue;
            const Unit &u = units_[lines[i].unit];
            if (sales)
                ledger_.in(when, u.item, std::stoi(ck) - 1, taken[i].sl * u.abase, round2(taken[i].sl * cost(u)));
            else
                ledger_.out(when, u.item, std::stoi(ck) - 1, taken[i].sl * u.abase);
        }
        return account == std::string("0") ? setOff : 0;
    }

    BatchWriter &w_;
    std::mt19937 &rng_;
    std::mt19937 shelfRng_;
    const std::vector<Unit> &units_;
    int warehouses_;
    const DemoOptions &o_;
    const DemoOptions::Trade &t_;
    StockLedger &ledger_;
    std::vector<Order> orders_;
    std::vector<OrderLine> orderLines_;
    int sourceLineId_ = 0;
    int returnCount_ = 0;
    bool forcedReturn_ = false;
    std::vector<Settleable> deliveries_, goodsReceipts_;
};

} // namespace

Settleables writeTrade(BatchWriter &w, std::mt19937 &rng, const std::vector<Unit> &units, int warehouses,
                       const DemoOptions &o, StockLedger &ledger)
{
    TradeWriter trade(w, rng, units, warehouses, o, ledger);
    trade.write();
    return {trade.settleable(true), trade.settleable(false)};
}

} // namespace tovix::demo
